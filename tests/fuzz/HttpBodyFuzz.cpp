// The check a downloaded body passes before it may replace the saved copy; the first byte picks the file
// it arrived as.
#include "FuzzSupport.h"
#include "host/HttpClientUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    static const char* const names[] = {"base_conf.json", "ad_conf.json", "game_url.json", "7.png"};
    if (size == 0) {
        return 0;
    }
    std::vector<char> body(data + 1, data + size);
    (void)HttpClientUtil::isAcceptableBody(names[data[0] % 4], body);
    return 0;
}
