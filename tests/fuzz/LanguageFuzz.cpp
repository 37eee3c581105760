// Language files ("lg/*.plist"): a property list of key to display text.
#include "FuzzSupport.h"
#include "state/DataUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::writeInput("lg/en.plist", data, size);
    DataUtil::setDeviceLanguage("en");
    DataUtil* util = DataUtil::getInstance();
    util->initLanguage();
    (void)util->getStringByKey("upgrade_car");
    return 0;
}
