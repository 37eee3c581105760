/*
 * Loads sprite sheets into one map of frames by name, shared by every sheet. A sheet's path is
 * resolved first and serves as its key in the set of loaded sheets, so repeated loads end early.
 * The atlas comes from TextureCache, and each listed rectangle is checked against its size before
 * it becomes a frame. Lookups then read the map without touching files.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace rr {

namespace {

// Written so that NaN fails every comparison; a frame under one pixel is no picture (and would give the
// car a wheel too small for the physics).
bool fitsAtlas(const Rect& rect, const Texture& texture) {
    // The far edges may touch the atlas border: in an atlas 128 wide, x 100 with width 28 ends at
    // 128 and passes, while x 101 ends at 129 and fails.
    return rect.origin.x >= 0 && rect.origin.y >= 0 && rect.size.width >= 1 && rect.size.height >= 1 &&
           rect.getMaxX() <= texture.getPixelsWide() && rect.getMaxY() <= texture.getPixelsHigh();
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache;
    return instance;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const {
    std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    return !path.empty() && m_loadedSheets.count(path) > 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(plist);
    if (path.empty()) {
        Log::error("sheet", "sprite sheet not found [%s]", plist.c_str());
        return false;
    }
    if (m_loadedSheets.count(path)) {
        return true;
    }
    ValueMap sheet = files->getValueMapFromFile(path);
    const ValueMap& frames = sheet["frames"].asValueMap();
    std::string textureName = sheet["metadata"].asValueMap().count("texture")
                                  ? sheet["metadata"].asValueMap().at("texture").asString()
                                  : std::string();
    if (frames.empty() || textureName.empty()) {
        Log::error("sheet", "sprite sheet has no frames or no texture [%s]", path.c_str());
        return false;
    }
    // The slash is kept: "ui/a.plist" gives "ui/". Without a slash, npos + 1 wraps to 0 and the
    // directory is empty.
    std::string directory = path.substr(0, path.find_last_of('/') + 1);
    RefPtr<Texture> texture = TextureCache::getInstance()->addImage(directory + textureName);
    if (!texture) {
        return false;
    }
    for (const auto& [name, value] : frames) {
        const ValueMap& f = value.asValueMap();
        // A missing key reads as 0: without "x" the frame starts at the left edge, without "width"
        // fitsAtlas rejects it.
        auto number = [&f](const char* key) {
            auto it = f.find(key);
            return it == f.end() ? 0.0f : it->second.asFloat();
        };
        Rect rect(number("x"), number("y"), number("width"), number("height"));
        if (!fitsAtlas(rect, *texture)) {
            Log::warning("sheet", "frame %s lies outside its atlas in [%s]; skipped", name.c_str(),
                         path.c_str());
            continue;
        }
        // A name already in the map, even from another sheet, now means this frame.
        m_frames[name] = SpriteFrame::create(texture, rect);
    }
    // Marked only here, so a load that failed above is tried again on the next call, while skipped
    // frames do not count as failure.
    m_loadedSheets.insert(path);
    return true;
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) {
        m_frames[name] = std::move(frame);
    }
}

// The pointer carries no reference of its own: a caller that keeps it past a replacement of the
// name or removeAll must hold a RefPtr.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

// Both go together: a sheet still marked as loaded would not bring its frames back.
void SpriteFrameCache::removeAll() {
    m_frames.clear();
    m_loadedSheets.clear();
}

} // namespace rr
