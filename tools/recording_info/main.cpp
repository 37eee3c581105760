// ridgerun-recording-info FILE...: checks each run recording and prints what it holds, one line per file.
// It links the simulation core alone (no window, sound, store or network), as a service that sorts
// submitted runs would; exit code 1 when any file cannot be read.
#include "game/record/RunRecording.h"

#include <cinttypes>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ridgerun-recording-info FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        RunRecording rec;
        std::string error;
        if (!RunRecording::readFile(argv[i], rec, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            status = 1;
            continue;
        }
        std::printf("%s: format %" PRIu32 ", %s build, map %d, car %d, %" PRIu32 " ticks, %" PRIu32
                    " steps, %d m, %d coins, end code %d, %zu digests\n",
                    argv[i], rec.formatVersion, rec.buildKind.c_str(), rec.mapId, rec.carId, rec.ticks,
                    rec.steps, rec.distance, rec.coins, rec.endCode, rec.checkpoints.size());
    }
    return status;
}
