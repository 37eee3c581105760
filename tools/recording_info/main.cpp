// ridgerun-recording-info [--prove CONTENT_DIR] FILE...: checks each run recording and prints what it holds,
// one line per file; with --prove it also plays each run again on the simulation core with the content
// in CONTENT_DIR and prints the verdict. It links the simulation core alone (no window, sound, store or
// network), as a service that proves submitted runs would; exit code 1 when any file cannot be read, 3
// when any run does not prove.
#include "engine/io/FileUtils.h"
#include "game/record/RecordingProof.h"
#include "game/record/RunRecording.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    int first = 1;
    bool prove = false;
    if (argc >= 3 && std::strcmp(argv[1], "--prove") == 0) {
        std::error_code ignored;
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(std::filesystem::absolute(argv[2], ignored).string());
        files->setSearchPaths({"res", "physics"});
        prove = true;
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: ridgerun-recording-info [--prove CONTENT_DIR] FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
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
        if (prove) {
            RecordingProof proof(std::move(rec));
            const bool matched = proof.prove() == RecordingProof::Status::Matched;
            std::printf("%s: %s\n", argv[i], proof.message().c_str());
            if (!matched && status == 0) {
                status = 3;
            }
        }
    }
    return status;
}
