#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace contentgen {

// Collects named pictures and packs them into one atlas PNG with its frame-list plist.
class SpriteSheet {
public:
    ~SpriteSheet();

    // Takes ownership of the surface. Its size is the frame size.
    void add(const std::string& name, cairo_surface_t* picture);
    // Like add, for a frame listed in a second frame list of the same atlas, placed below every frame of
    // the first list: the first list (and every file that digests it) stays as it was without it.
    void addToSecondList(const std::string& name, cairo_surface_t* picture);

    // Writes <dir>/<base>.png and <dir>/<base>.plist, and <dir>/<secondBase>.plist for the frames of the
    // second list. False when a file cannot be written.
    bool write(const std::string& dir, const std::string& base, const std::string& secondBase = "");

    const std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        cairo_surface_t* surface;
        int x = 0, y = 0, w = 0, h = 0;
    };
    static int placeOnShelves(const std::vector<Entry*>& order, int width, int top);
    int pack(int width);
    // Places the second list's frames on shelves from row `top` down; returns the used height.
    int packSecond(int width, int top);
    static bool writeList(const std::string& path, const std::vector<Entry>& entries, const std::string& png);

    std::vector<Entry> m_entries;
    std::vector<Entry> m_second;
};

} // namespace contentgen
