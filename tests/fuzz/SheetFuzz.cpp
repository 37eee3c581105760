// Sprite sheets: a property list of frame rectangles beside its atlas picture.
#include "FuzzSupport.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/SolidPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    static rr::NullRenderer renderer;
    // The atlas picture is written once per process, a valid 64 by 32 image, so the sheet is all
    // that varies between inputs.
    static bool atlas = [] {
        std::vector<unsigned char> png = rr::ui::encodeSolidPng(64, 32, rr::Color4B{1, 2, 3, 255});
        fuzz::writeInput("res/atlas.png", png.data(), png.size());
        return true;
    }();
    (void)atlas;
    rr::Director::getInstance()->setRenderer(&renderer);
    fuzz::writeInput("res/sheet.plist", data, size);
    rr::SpriteFrameCache* cache = rr::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("res/sheet.plist");
    // Both caches are singletons that outlive this call. Without the clearing, frames and textures
    // of one input would still be held when the next one runs.
    cache->removeAll();
    rr::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
