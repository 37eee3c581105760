// The downloaded "base_conf.json", read from the body as it arrives.
#include "FuzzSupport.h"
#include "state/ReadFileUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    std::vector<int> values = ReadFileUtil::getHttpConfDataFromStr(fuzz::text(data, size));
    return values.size() == 4 ? 0 : (std::abort(), 0);
}
