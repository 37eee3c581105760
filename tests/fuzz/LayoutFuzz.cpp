// Layout files ("res/*.csb"): the JSON widget tree and its loader's checks of types and fields.
#include "FuzzSupport.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    static rr::NullRenderer renderer;
    rr::Director::getInstance()->setRenderer(&renderer);
    rr::RefPtr<rr::Node> node =
        rr::ui::LayoutReader::createNodeFromString(fuzz::text(data, size), "fuzz.csb");
    return 0;
}
