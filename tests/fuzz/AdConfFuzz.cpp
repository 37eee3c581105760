// The saved "ad_conf.json": the list of promoted apps.
#include "FuzzSupport.h"
#include "state/ReadFileUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::writeInput("ad_conf.json", data, size);
    (void)ReadFileUtil::readAdConfData();
    return 0;
}
