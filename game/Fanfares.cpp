/*
 * Keeps the fanfares' paths as function-local statics, built on first use and returned by
 * reference, and preloads the sounds through those same functions.
 */
#include "game/Fanfares.h"

#include "state/AudioUtil.h"

namespace Fanfares {

const std::string& task() {
    static const std::string kPath = "sound/task.mp3";
    return kPath;
}

const std::string& unlock() {
    static const std::string kPath = "sound/unlock.mp3";
    return kPath;
}

const std::string& finish() {
    static const std::string kPath = "sound/finish.mp3";
    return kPath;
}

void preload() {
    for (const std::string* path : {&task(), &unlock(), &finish()}) {
        AudioUtil::preloadSound(*path);
    }
}

} // namespace Fanfares
