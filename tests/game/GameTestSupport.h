/*
 * Puts made-up frames into the sprite-frame cache, so that code looking frames up by name works
 * without a loaded sheet; the frame covers the whole of a texture made for it.
 */
#pragma once

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace game_test {

// Frames of the given sizes in the sprite-frame cache, as a loaded sheet would put them there.
inline void addFakeFrames(std::initializer_list<std::pair<const char*, rr::Size>> frames) {
    for (const auto& [name, size] : frames) {
        // The texture takes whole pixels: a width of 40.5 would give a 40 px texture under a 40.5
        // px frame.
        rr::RefPtr<rr::Texture> texture = rr::Texture::create(
            std::string("fake/") + name, static_cast<int>(size.width), static_cast<int>(size.height));
        rr::SpriteFrameCache::getInstance()->addSpriteFrame(
            rr::SpriteFrame::create(texture, rr::Rect(0, 0, size.width, size.height)), name);
    }
}

inline void addFakePickUpFrames() {
    addFakeFrames({{"coin_1.png", {40, 40}},
                   {"coin_2.png", {40, 40}},
                   {"coin_3.png", {40, 40}},
                   {"coin_4.png", {40, 40}},
                   {"fuel_canister.png", {44, 52}}});
}

} // namespace game_test
