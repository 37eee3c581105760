#pragma once

#include "engine/render/VisibleTexels.h"

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace rr {

// A decoded picture, whether it hides what is under it, and where it shows (null for an opaque one); a null
// surface when it could not be decoded.
struct DecodedPicture {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    std::shared_ptr<const VisibleTexels> visible;
};

// Decodes a PNG held in memory (any thread): the picture, its opacity and where it shows, found by scans
// of its pixels.
DecodedPicture decodePicture(const unsigned char* bytes, size_t size);

// Picture files decoded on threads of their own from the moment they are named, so that a frame that
// draws them later finds them ready: the first frame's sheets are decoded while the window and its GL
// context are still being made. Each is taken once; what no one took is freed by release().
class PictureDecodes {
public:
    PictureDecodes() = default;
    ~PictureDecodes() { release(); }
    PictureDecodes(const PictureDecodes&) = delete;
    PictureDecodes& operator=(const PictureDecodes&) = delete;

    // Starts decoding each file (full paths); a path already started is not started twice.
    void start(const std::vector<std::string>& paths);
    bool empty() const { return m_pending.empty(); }
    // Whether path was started and not yet taken.
    bool has(const std::string& path) const { return m_pending.count(path) != 0; }
    // The decoding of path, to wait on; invalid when path was not started or was taken already.
    std::future<DecodedPicture> take(const std::string& path);
    // Waits for and frees every picture not taken; returns how many there were.
    size_t release();
    // How many were started and how many taken, over this object's life.
    size_t started() const { return m_started; }
    size_t taken() const { return m_taken; }

private:
    std::unordered_map<std::string, std::future<DecodedPicture>> m_pending;
    size_t m_started = 0;
    size_t m_taken = 0;
};

} // namespace rr
