// Scripts given with --script: the parser of every line.
#include "FuzzSupport.h"
#include "engine/platform/ScriptDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    rr::ScriptDriver script;
    std::string error;
    script.loadText(fuzz::text(data, size), "fuzz.script", error);
    (void)script.takesScreenshots();
    return 0;
}
