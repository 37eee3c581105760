#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// Small drawing vocabulary shared by every picture of the generator: colours, shapes, gradients,
// outlined text and a seeded noise source, so all pictures share one look.
namespace contentgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
    static Rgb of(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
    Rgb lighter(double t) const { return mix({1, 1, 1}, t); }
    Rgb darker(double t) const { return mix({0, 0, 0}, t); }
    Rgb mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
};

namespace palette {
inline const Rgb sky = Rgb::of(98, 190, 245);
inline const Rgb grass = Rgb::of(118, 196, 64);
inline const Rgb orange = Rgb::of(255, 158, 36);
inline const Rgb red = Rgb::of(232, 72, 64);
inline const Rgb gold = Rgb::of(255, 206, 58);
inline const Rgb navy = Rgb::of(34, 48, 86);
inline const Rgb cream = Rgb::of(255, 248, 228);
inline const Rgb brown = Rgb::of(120, 78, 44);
inline const Rgb purple = Rgb::of(150, 90, 220);
inline const Rgb slate = Rgb::of(140, 152, 170);
inline const Rgb white = Rgb::of(255, 255, 255);
} // namespace palette

// Deterministic across compilers and libraries (std distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next();
    double uniform(); // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t m_state;
};

// Smooth value noise in [0, 1], periodic in x with the given period (for tileable textures).
double periodicNoise(double x, double y, int period, uint32_t seed);

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
void strokeColor(cairo_t* cr, Rgb c, double width, double alpha = 1.0);

// A glossy pill-shaped card: gradient body, dark outline, light band on the upper half.
void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double outline = 4);
void glossyCircle(cairo_t* cr, double cx, double cy, double radius, Rgb base, double outline = 4);

// Bold text centred on (cx, cy) with an outline.
void outlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outlineWidth);

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points);

cairo_surface_t* newSurface(int w, int h);
// Writes the surface as an 8-bit RGBA PNG with unfiltered rows. The game decodes its sheets while it
// starts: unfiltered rows take about half the decoding work of cairo's adaptive filters, for files of
// about the same size. The pixels are cairo's own (its PNG, read back).
bool writePng(cairo_surface_t* surface, const std::string& path);

} // namespace contentgen
