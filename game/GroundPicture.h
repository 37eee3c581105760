#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

// How the terrain's ground picture lies in layer space: one square tile whose top row sits at layer y 250,
// repeated across and down and up, so a column of ground at any height shows the picture's grain and
// stones rather than a stretched edge row. The picture must tile both ways.
struct GroundPicture {
    // Layer pixels one tile covers each way (the picture is this many texels square).
    static constexpr float kTileSize = 512.0f;
    // The layer y of the tile's top row.
    static constexpr float kTileTop = 250.0f;

    // Texture coordinates of a layer point; values outside [0, 1] repeat.
    static rr::Vec2 texCoord(const rr::Vec2& layerPoint) {
        return rr::Vec2(layerPoint.x / kTileSize, (kTileTop - layerPoint.y) / kTileSize);
    }
    // Smooth filtering, repeated both ways.
    static rr::TexParams texParams() {
        return rr::TexParams{rr::TextureFilter::Linear, rr::TextureFilter::Linear, rr::TextureWrap::Repeat,
                             rr::TextureWrap::Repeat};
    }
};
