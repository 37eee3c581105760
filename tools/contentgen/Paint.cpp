/*
 * Supplies the generator's random numbers, noise, shape drawing and PNG output. The shape helpers
 * work on the caller's cairo context and fall into three kinds: roundedRect() and star() only
 * build a path, verticalGradient() and setColor() only set the source, and the others paint.
 * fillVertical() and strokeColor() keep the path for further layers, while the glossy shapes and
 * outlinedText() use it up. A picture starts in newSurface() and ends in writePng(), which passes
 * it through cairo's encoder and libpng's reader before writing the final file.
 */
#include "Paint.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace contentgen {

// The state only moves on by a fixed odd step, wrapping at 64 bits; the mixing works on the copy z
// and is not fed back. The same seed thus gives the same sequence.
uint64_t Rng::next() {
    // splitmix64
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is (2^53 - 1) / 2^53, so 1 is not reached.
double Rng::uniform() {
    return static_cast<double>(next() >> 11) / 9007199254740992.0;
}

namespace {

// Hashes a grid point to a fixed value from 0 to 1, both included. The casts to unsigned make
// negative coordinates and overflow wrap in a defined way.
double lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0;
}

// Eases t from 0 to 1 with zero slope at both ends, so neighbouring noise cells meet without a
// crease. For example 0.25 becomes about 0.156.
double smooth(double t) {
    return t * t * (3 - 2 * t);
}

} // namespace

double periodicNoise(double x, double y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    double fx = smooth(x - x0), fy = smooth(y - y0);
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    double a = lattice(wrap(x0), y0, seed), b = lattice(wrap(x0 + 1), y0, seed);
    double c = lattice(wrap(x0), y0 + 1, seed), d = lattice(wrap(x0 + 1), y0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Adds a closed outline to the current path without clearing or painting it. The radius is capped
// at half the shorter side, so a large r gives a pill shape. cairo_arc() itself adds the straight
// edges between corners, and the new sub-path prevents a line from an earlier point to the first
// corner.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    // The context keeps its own reference to the pattern, so ours can be released at once.
    cairo_pattern_destroy(p);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    verticalGradient(cr, y0, y1, top, bottom, alpha);
    cairo_fill_preserve(cr);
}

// The line is centred on the path, half its width on either side. Width, joins and caps stay set
// in the context afterwards.
void strokeColor(cairo_t* cr, Rgb c, double width, double alpha) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double outline) {
    double inset = outline / 2;
    // drop shadow under the body
    roundedRect(cr, x + inset, y + inset + 3, w - outline, h - outline, r);
    setColor(cr, palette::navy, 0.35);
    cairo_fill(cr);
    // The body is 3 px shorter than the shadow, which starts 3 px lower, so a dark strip shows
    // underneath. With y = 6, h = 178 and outline 5, the outline ends at y = 181 and the shadow at
    // 184.5. The inset of half the outline keeps the line within x and x + w.
    roundedRect(cr, x + inset, y + inset, w - outline, h - outline - 3, r);
    fillVertical(cr, y, y + h, base.lighter(0.25), base.darker(0.18));
    strokeColor(cr, base.darker(0.55), outline);
    cairo_new_path(cr);
    roundedRect(cr, x + outline + 3, y + outline + 2, w - 2 * outline - 6, (h - outline) * 0.42, r * 0.7);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + outline, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.08);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void glossyCircle(cairo_t* cr, double cx, double cy, double radius, Rgb base, double outline) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + 3, radius - outline / 2, 0, 2 * M_PI);
    setColor(cr, palette::navy, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, radius - outline / 2 - 1, 0, 2 * M_PI);
    // The inner circle of the gradient is shifted up and left, which puts the highlight there.
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.4, radius * 0.1, cx, cy, radius);
    Rgb hi = base.lighter(0.35), lo = base.darker(0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    strokeColor(cr, base.darker(0.55), outline);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy - radius * 0.42);
    cairo_scale(cr, radius * 0.62, radius * 0.36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, palette::white, 0.35);
    cairo_fill(cr);
}

void outlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outlineWidth) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the inked box of the text, not its advance width or baseline. With height 20 and
    // y_bearing -20, a cy of 54 puts the baseline at 64 and the ink at 44 to 64.
    double x = cx - ext.width / 2 - ext.x_bearing;
    double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        // The outline goes first so that the fill covers its inner half; a width of 5 shows as 2.5
        // px around the letters.
        strokeColor(cr, outline, outlineWidth);
    }
    setColor(cr, fill);
    cairo_fill(cr);
}

// Replaces the current path with a star whose first tip points up, alternating outer and inner
// corners. Five points give ten corners, 36 degrees apart.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The surface starts fully transparent, and the caller owns it.
cairo_surface_t* newSurface(int w, int h) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

namespace {

// cairo delivers the PNG in pieces, so each call appends to the vector behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A picture without a single see-through pixel is written without its alpha channel, so that the game
// knows from the header alone that it hides what is drawn under it.
bool allOpaque(const std::vector<unsigned char>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

// rgba must hold width * height * 4 bytes in row order. The file stays the caller's to close.
bool writeRgba(const std::vector<unsigned char>& rgba, png_uint_32 width, png_uint_32 height, FILE* file) {
    // volatile: read after setjmp, which libpng returns through on an error.
    volatile const bool opaque = allOpaque(rgba);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null if either of the two structures could not be created, so one test covers both.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<unsigned char> rgb(opaque ? size_t(width) * 3 : 0);
    for (png_uint_32 y = 0; y < height; ++y) {
        const unsigned char* row = rgba.data() + size_t(y) * width * 4;
        if (opaque) {
            for (png_uint_32 x = 0; x < width; ++x) {
                // Copies three of the four bytes per pixel: pixel 2 moves from bytes 8 to 10 of
                // the row to bytes 6 to 8.
                std::copy(row + x * 4, row + x * 4 + 3, rgb.begin() + std::ptrdiff_t(x * 3));
            }
            row = rgb.data();
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(cairo_surface_t* surface, const std::string& path) {
    std::vector<unsigned char> encoded;
    // cairo stores colours multiplied by alpha; its PNG encoder undoes that, so the read-back
    // gives plain RGBA.
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &encoded) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The file is opened only after decoding has succeeded, so an earlier failure leaves an
    // existing file as it was. The pointer closes it on return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    return file && writeRgba(rgba, image.width, image.height, file.get());
}

} // namespace contentgen
