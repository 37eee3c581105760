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

    // Writes <dir>/<base>.png and <dir>/<base>.plist. False when a file cannot be written.
    bool write(const std::string& dir, const std::string& base);

    const std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        cairo_surface_t* surface;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int pack(int width);

    std::vector<Entry> m_entries;
};

} // namespace contentgen
