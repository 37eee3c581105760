#pragma once

#include "engine/render/SpriteFrame.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace rr {

// A list of sprite frames shown one after another, delayPerUnit seconds each, `loops` times.
class Animation : public Ref {
public:
    static RefPtr<Animation> createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delayPerUnit, unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    unsigned getLoops() const { return m_loops; }
    double getDuration() const { return double(m_delayPerUnit) * m_frames.size() * m_loops; }

private:
    Animation(std::vector<RefPtr<SpriteFrame>> frames, float delay, unsigned loops)
        : m_frames(std::move(frames)), m_delayPerUnit(delay), m_loops(loops) {}
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delayPerUnit;
    unsigned m_loops;
};

// Animations by name, kept for the whole process.
class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(RefPtr<Animation> animation, const std::string& name);
    // Null when nothing is cached under the name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { m_animations.erase(name); }

private:
    std::unordered_map<std::string, RefPtr<Animation>> m_animations;
};

} // namespace rr
