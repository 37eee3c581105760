// The saved "game_url.json": the store identities of the promoted apps.
#include "FuzzSupport.h"
#include "state/ReadFileUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::writeInput("game_url.json", data, size);
    (void)ReadFileUtil::readUrlData();
    return 0;
}
