#pragma once

#include "engine/render/SpriteFrame.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace rr {

// Named frames of loaded sprite sheets. A sheet is a property list: "frames" maps each frame name to
// its "x", "y", "width", "height" in the atlas (y from the top); "metadata"/"texture" names the atlas
// image beside the list.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads a sheet once; false (and a log line) when the list or its atlas cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSheetLoaded(const std::string& plist) const;
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // Null when no loaded sheet has the frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::unordered_set<std::string> m_loadedSheets;
};

} // namespace rr
