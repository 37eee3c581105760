#pragma once

#include "Paint.h"

// The six map themes: one set of colours per map for its background, ground, surface and map picture.
namespace contentgen {

enum class Decor { Meadow, Desert, Snow, Dusk, Volcano, Moon };

struct Theme {
    Decor decor;
    Rgb skyTop, skyBottom;
    Rgb farHills, nearHills;
    Rgb soilTop, soilDeep, soilSpeck;
    Rgb surface, surfaceEdge;
};

const Theme& theme(int mapId); // 1..6

// The background picture of a theme, drawn in a 960 x 540 space (scale the context for smaller ones).
void drawBackground(cairo_t* cr, const Theme& t, uint32_t seed);
// The ground line with grass used in the map pictures and the menu background, y down.
void drawGroundBand(cairo_t* cr, const Theme& t, double width, double baseY, double amplitude, double phase);

} // namespace contentgen
