#pragma once

#include "game/record/RunRecording.h"

#include <string>

// The recorded runs kept in the writable directory's "runs/" folder: the last kKeptRuns runs as
// "run-NNNNNN.rrrun" (numbered in order, the oldest pruned) and the longest run per map and car as
// "best-mapM-carC.rrrun". Files are written beside their target and renamed over it. A broken or
// foreign file is logged and skipped (a broken best is replaced by the next run).
class RunArchive {
public:
    static constexpr int kKeptRuns = 20;

    // Keeps a finished run: adds it to the last runs and makes it the best of its map and car when it
    // went farther. Also remembers it as the last run of the process.
    static void store(const RunRecording& recording);
    // The best recorded run of a map and car; false when there is none or it cannot be read.
    static bool loadBest(int mapId, int carId, RunRecording& out);

    static std::string directory();
    static std::string bestPath(int mapId, int carId);

    // Switches keeping runs off (a replay records without keeping) and the ghost off (--no-ghost).
    static void setStoring(bool on);
    static bool isStoring();
    static void setGhostAllowed(bool on);
    // The ghost is drawn when allowed and the settings key "ghost" (default on) says so.
    static bool isGhostWanted();

    // The last run stored or recorded in this process, or null.
    static const RunRecording* lastRecording();
    static void setLastRecording(const RunRecording& recording);
};
