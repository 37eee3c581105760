#include "engine/render/gl/PictureDecodes.h"

#include "engine/base/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <system_error>

namespace rr {
namespace {

constexpr const char* kTag = "render";

// Whether every pixel is fully opaque: no alpha channel, colour key or palette (which may hold
// transparency), or an alpha channel that is 255 throughout (pictures are stored with one either way).
bool surfaceIsOpaque(SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    if (surface->format->palette || SDL_HasColorKey(surface)) {
        return false;
    }
    if (!SDL_ISPIXELFORMAT_ALPHA(format)) {
        return true;
    }
    if (format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(surface)) {
        return false;
    }
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            if (row[x * 4 + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

// The picture as GL takes it, RGBA, converted here (on the decoding thread) rather than at upload.
DecodedPicture finish(SDL_Surface* surface) {
    if (!surface) {
        return {};
    }
    bool opaque = surfaceIsOpaque(surface);
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_FreeSurface(surface);
            surface = rgba;
        }
    }
    std::shared_ptr<const VisibleTexels> visible;
    if (!opaque && surface->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surface)) {
        visible = VisibleTexels::fromRgba(static_cast<const uint8_t*>(surface->pixels), surface->w,
                                          surface->h, surface->pitch);
    }
    return {surface, opaque, std::move(visible)};
}

} // namespace

DecodedPicture decodePicture(const unsigned char* bytes, size_t size) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    return finish(stream ? IMG_Load_RW(stream, 1) : nullptr);
}

void PictureDecodes::start(const std::vector<std::string>& paths) {
    // The decoder's one-time set-up happens here, not on the threads at once.
    IMG_Init(IMG_INIT_PNG);
    for (const std::string& path : paths) {
        if (m_pending.count(path)) {
            continue;
        }
        try {
            m_pending.emplace(
                path, std::async(std::launch::async, [path] { return finish(IMG_Load(path.c_str())); }));
            ++m_started;
        } catch (const std::system_error&) {
            // No thread to be had: the picture is decoded when it is first drawn, as any other.
            Log::info(kTag, "cannot decode [%s] ahead: no thread", path.c_str());
        }
    }
}

std::future<DecodedPicture> PictureDecodes::take(const std::string& path) {
    auto found = m_pending.find(path);
    if (found == m_pending.end()) {
        return {};
    }
    std::future<DecodedPicture> decoding = std::move(found->second);
    m_pending.erase(found);
    ++m_taken;
    return decoding;
}

size_t PictureDecodes::release() {
    size_t count = m_pending.size();
    for (auto& [path, decoding] : m_pending) {
        if (SDL_Surface* surface = decoding.get().surface) {
            SDL_FreeSurface(surface);
        }
    }
    m_pending.clear();
    return count;
}

} // namespace rr
