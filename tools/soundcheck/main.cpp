// Prints the figures of every sound of a content tree as the game decodes it: length, the silence before
// and after, the peak of the last 2 ms, the loudness, and for the engine its loop's seam.
//   ridgerun-soundcheck CONTENT_DIR [--json]
#include "tools/soundcheck/SoundFigures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// Walks a fixed list of sound names, decodes each MP3 found in the content folder's sound
// directory, measures it and prints one table row or one JSON entry. A name without a file is left
// out and does not change the exit code, while the first file that fails to decode ends the run
// with 1; wrong usage gives 2. The JSON form is a single object keyed by sound name, opened before
// the loop and closed after it.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ridgerun-soundcheck CONTENT_DIR [--json]\n");
        return 2;
    }
    const bool json = argc > 2 && std::strcmp(argv[2], "--json") == 0;
    const char* names[] = {"button", "engine", "warning", "crack", "pick_fuel",
                           "coin",   "task",   "unlock",  "finish"};
    if (json) {
        std::printf("{");
    } else {
        std::printf("%-10s %8s %9s %8s %8s %10s %9s %7s %6s\n", "sound", "frames", "length_s", "lead_ms",
                    "trail_ms", "end_dBFS", "LUFS_max", "seam", "high");
    }
    bool first = true;
    for (const char* name : names) {
        const std::string path = std::string(argv[1]) + "/sound/" + name + ".mp3";
        // Checked before decoding, so that an absent sound is passed over instead of ending the
        // run as a decode error.
        if (!std::filesystem::exists(path)) {
            continue;
        }
        const toolsound::Decoded decoded = toolsound::decodeWithMixer(path);
        if (!decoded.ok) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), decoded.error.c_str());
            return 1;
        }
        const toolsound::SoundFigures f = toolsound::measure(decoded);
        if (json) {
            std::printf(
                "%s\"%s\": {\"frames\": %zu, \"seconds\": %.4f, \"lead_ms\": %.2f, \"trail_ms\": %.2f, "
                "\"end_peak_dbfs\": %.1f, \"loudness_lufs\": %.2f, \"seam_step\": %.3f, \"high_share\": "
                "%.3f}",
                first ? "" : ", ", name, f.frames, f.seconds, f.leadMs, f.trailMs, f.endPeakDb, f.loudness,
                f.seamStep, f.highShare);
        } else {
            std::printf("%-10s %8zu %9.4f %8.2f %8.2f %10.1f %9.2f %7.3f %6.2f\n", name, f.frames, f.seconds,
                        f.leadMs, f.trailMs, f.endPeakDb, f.loudness, f.seamStep, f.highShare);
        }
        // Cleared only once an entry is printed, so skipped names at the head of the list leave no
        // stray comma in the JSON.
        first = false;
    }
    if (json) {
        std::printf("}\n");
    }
    return 0;
}
