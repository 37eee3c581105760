// Terrain files ("scence/scence%d.json"): the key points of a map.
#include "FuzzSupport.h"
#include "state/ReadFileUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::writeInput("scence/scence1.json", data, size);
    (void)ReadFileUtil::readMapPointsData(1);
    return 0;
}
