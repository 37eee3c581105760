/*
 * Encodes a frame as a PNG by hand, with zlib for compression and checksums. The rows are cut into
 * bands, deflated in parallel into buffers of their own, and joined into one zlib stream inside a
 * single IDAT chunk. Bands must stay in picture order, both for their data and for the combined
 * Adler-32. Nothing touches the disk until every band has been compressed.
 */
#include "engine/render/gl/ScreenshotPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace rr {
namespace {

// A band is worth a thread of its own from this many bytes of pixels on.
constexpr size_t kBytesPerBand = 512 * 1024;
constexpr unsigned kMaxBands = 4;

// Written by one thread and read by the caller after the join, so it needs no lock. The checksum
// starts at 1, Adler-32's initial value, and ok stays false if deflate cannot even be set up.
struct Band {
    int firstRow = 0, rows = 0;
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    bool ok = false;
};

// One band of rows as raw deflate data; every band but the last ends on a byte boundary (a sync flush),
// so the bands follow one another in one zlib stream.
void deflateBand(Band& band, const unsigned char* rgbaBottomUp, int width, int height, bool last) {
    // Three colour bytes per pixel plus the filter byte that opens every PNG row: 301 bytes for a
    // width of 100.
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    z_stream stream{};
    // Negative window bits ask for raw deflate without zlib's header and trailer, which must
    // appear once around all the bands together.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    // Room for the worst case, as the loop has no way to enlarge the output; the 16 spare bytes
    // leave space for the marker of a sync flush.
    band.deflated.resize(deflateBound(&stream, rowBytes * static_cast<uLong>(band.rows)) + 16);
    stream.next_out = band.deflated.data();
    stream.avail_out = static_cast<uInt>(band.deflated.size());
    std::vector<unsigned char> row(rowBytes);
    bool ok = true;
    for (int y = band.firstRow; ok && y < band.firstRow + band.rows; ++y) {
        // PNG wants the top row first: with a height of 3, row 0 is read from source row 2.
        const unsigned char* source = rgbaBottomUp + static_cast<size_t>(height - 1 - y) * width * 4;
        // Sub filter: each byte minus the same channel of the pixel to its left; the alpha is dropped.
        row[0] = 1;
        unsigned char left[3] = {0, 0, 0};
        unsigned char* out = row.data() + 1;
        for (int x = 0; x < width; ++x, source += 4, out += 3) {
            for (int c = 0; c < 3; ++c) {
                // Wraps modulo 256, as PNG filters do: reds of 10, 12 and 9 are stored as 10, 2
                // and 253.
                out[c] = static_cast<unsigned char>(source[c] - left[c]);
                left[c] = source[c];
            }
        }
        // Taken over the filtered row before compression, filter byte included, which is what
        // zlib's check value covers.
        band.adler = adler32(band.adler, row.data(), static_cast<uInt>(rowBytes));
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(rowBytes);
        bool lastRow = y + 1 == band.firstRow + band.rows;
        // Z_FINISH marks the final deflate block, so it may end the last band alone; a decoder
        // would stop there and ignore any band after it.
        int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        int result = deflate(&stream, flush);
        ok = stream.avail_in == 0 && (result == Z_OK || result == Z_STREAM_END);
    }
    band.ok = ok;
    band.deflated.resize(stream.total_out);
    deflateEnd(&stream);
}

void putBigEndian(unsigned char* out, uLong value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// A chunk whose data comes in pieces, with its length and CRC.
bool writeChunk(std::FILE* file, const char* type, const std::vector<std::pair<const void*, size_t>>& parts) {
    // The length counts the data alone, while the CRC below also covers the four type bytes.
    size_t length = 0;
    for (const auto& part : parts) {
        length += part.second;
    }
    unsigned char head[8];
    putBigEndian(head, static_cast<uLong>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    bool ok = std::fwrite(head, 1, 8, file) == 8;
    for (const auto& part : parts) {
        crc = crc32(crc, static_cast<const Bytef*>(part.first), static_cast<uInt>(part.second));
        ok = ok && std::fwrite(part.first, 1, part.second, file) == part.second;
    }
    unsigned char tail[4];
    putBigEndian(tail, crc);
    return ok && std::fwrite(tail, 1, 4, file) == 4;
}

bool writeFile(std::FILE* file, int width, int height, const std::vector<Band>& bands,
               const unsigned char* zlibHead, const unsigned char* zlibTail) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[13];
    putBigEndian(header, static_cast<uLong>(width));
    putBigEndian(header + 4, static_cast<uLong>(height));
    // 8 bits per channel, RGB, deflate, adaptive filtering, not interlaced.
    const unsigned char rest[5] = {8, 2, 0, 0, 0};
    std::memcpy(header + 8, rest, 5);
    std::vector<std::pair<const void*, size_t>> data{{zlibHead, 2}};
    for (const Band& band : bands) {
        data.emplace_back(band.deflated.data(), band.deflated.size());
    }
    data.emplace_back(zlibTail, 4);
    return std::fwrite(kSignature, 1, 8, file) == 8 && writeChunk(file, "IHDR", {{header, 13}}) &&
           writeChunk(file, "IDAT", data) && writeChunk(file, "IEND", {});
}

} // namespace

bool writeScreenshotPng(const std::string& path, const unsigned char* rgbaBottomUp, int width, int height,
                        std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "empty frame";
        return false;
    }
    const size_t pixelBytes = static_cast<size_t>(width) * height * 3;
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // 1920x1080 holds 6220800 bytes, enough for 11 bands, which the cap cuts to 4 on a machine
    // with 8 cores. A small frame gives 0 here and is raised to 1.
    auto count = static_cast<int>(
        std::clamp<size_t>(std::min<size_t>(pixelBytes / kBytesPerBand, cores), 1, kMaxBands));
    count = std::min(count, height);
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Boundaries are computed from the whole height so that rounding loses no row: 10 rows in
        // 4 bands start at 0, 2, 5 and 7.
        bands[i].firstRow = height * i / count;
        bands[i].rows = height * (i + 1) / count - bands[i].firstRow;
    }
    std::vector<std::thread> helpers;
    for (int i = 1; i < count; ++i) {
        // The helper keeps a reference into bands, so the vector must not be resized before the
        // join.
        helpers.emplace_back(deflateBand, std::ref(bands[i]), rgbaBottomUp, width, height, i + 1 == count);
    }
    deflateBand(bands[0], rgbaBottomUp, width, height, count == 1);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    uLong adler = bands[0].adler;
    bool deflated = bands[0].ok;
    for (size_t i = 1; i < bands.size(); ++i) {
        // adler32_combine needs the uncompressed length of the second part, not its deflated size.
        const size_t bandBytes = (static_cast<size_t>(width) * 3 + 1) * bands[i].rows;
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bandBytes));
        deflated = deflated && bands[i].ok;
    }
    if (!deflated) {
        error = "deflate failed";
        return false;
    }
    // zlib's header for a 32 KiB window at the fastest level, and the check value of all the rows.
    const unsigned char zlibHead[2] = {0x78, 0x01};
    unsigned char zlibTail[4];
    putBigEndian(zlibTail, adler);

    std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        error = "cannot open " + partial;
        return false;
    }
    bool written = writeFile(file, width, height, bands, zlibHead, zlibTail);
    // fclose stands first so that it runs even after a failed write; it also flushes buffered data
    // and can itself fail.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        error = written ? "rename failed" : "write failed";
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace rr
