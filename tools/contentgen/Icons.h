#pragma once

#include "Paint.h"

// Small pictures drawn in several places (coins, fuel pump), centred on the origin, y down.
namespace contentgen {

enum class CoinKind { Bronze, Silver, Gold, Diamond };

void drawCoin(cairo_t* cr, double radius, CoinKind kind);
void drawFuelCan(cairo_t* cr, double w, double h);
void drawFuelPump(cairo_t* cr, double size, Rgb color);
void drawSparkle(cairo_t* cr, double radius, double alpha);

} // namespace contentgen
