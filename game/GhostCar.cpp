/*
 * Turns a recorded run into sprites that replay it beside the live car. initWithRun copies the
 * poses and the car's frames, and create returns null when it fails, so follow can count on at
 * least one finite pose. For a run step, follow asks ghostStep for the matching recorded step and
 * blends the two poses around it.
 */
#include "game/GhostCar.h"

#include "game/MapLayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// Drawn back to front as the car is: head, driver's body, then the car and its wheels.
constexpr int kDrawOrder[kPosePartCount] = {4, 3, 0, 1, 2};

bool isFinite(const CarPose& pose) {
    for (int part = 0; part < kPosePartCount; ++part) {
        if (!std::isfinite(pose.x[part]) || !std::isfinite(pose.y[part]) ||
            !std::isfinite(pose.angle[part])) {
            return false;
        }
    }
    return true;
}

} // namespace

rr::RefPtr<GhostCar> GhostCar::create(const RunRecording& best, rr::Sprite* const (&parts)[kPosePartCount]) {
    rr::RefPtr<GhostCar> ghost(new GhostCar);
    return ghost->initWithRun(best, parts) ? ghost : nullptr;
}

bool GhostCar::initWithRun(const RunRecording& best, rr::Sprite* const (&parts)[kPosePartCount]) {
    // The file was checked when it was read; a ghost still never draws a pose that is not a number.
    if (!rr::Node::init() || best.poses.empty() ||
        !std::all_of(best.poses.begin(), best.poses.end(), isFinite)) {
        return false;
    }
    m_vecPoses = best.poses;
    m_nStartStep = best.startStep();
    setOpacity(kOpacity);
    for (int part : kDrawOrder) {
        if (!parts[part] || !parts[part]->getSpriteFrame()) {
            continue;
        }
        rr::RefPtr<rr::Sprite> sprite = rr::Sprite::createWithSpriteFrame(parts[part]->getSpriteFrame());
        if (!sprite) {
            continue;
        }
        sprite->setAnchorPoint(parts[part]->getAnchorPoint());
        addChild(sprite);
        // The raw pointer relies on the child list to keep the sprite alive; a skipped part stays
        // null and follow passes over it.
        m_pParts[part] = sprite.get();
    }
    follow(0, -1);
    return true;
}

double GhostCar::ghostStep(uint32_t step, long startStep) const {
    if (startStep < 0) {
        // With a recorded start at step 40, run steps 10 and 90 give 10 and 40.
        return std::min<double>(step, m_nStartStep);
    }
    // Lines up both starts: recorded start 40 and run start 100 turn run step 130 into 70.
    return double(m_nStartStep) + double(step) - double(startStep);
}

void GhostCar::follow(uint32_t step, long startStep) {
    const double at = std::max(0.0, ghostStep(step, startStep)) / RunRecording::kPoseInterval;
    const size_t last = m_vecPoses.size() - 1;
    const size_t i = std::min(static_cast<size_t>(at), last);
    // With three poses, a position of 1.25 blends poses 1 and 2 by 0.25, while 7 gives pose 2
    // twice and no blend.
    const size_t j = std::min(i + 1, last);
    const float f = i == j ? 0.0f : static_cast<float>(at - double(i));
    const CarPose& a = m_vecPoses[i];
    const CarPose& b = m_vecPoses[j];
    for (int part = 0; part < kPosePartCount; ++part) {
        if (rr::Sprite* sprite = m_pParts[part]) {
            const float x = a.x[part] + (b.x[part] - a.x[part]) * f;
            const float y = a.y[part] + (b.y[part] - a.y[part]) * f;
            const float angle = a.angle[part] + (b.angle[part] - a.angle[part]) * f;
            sprite->setPosition(x * kPixelsPerMetre, y * kPixelsPerMetre);
            sprite->setRotation(-angle * kDegreesPerRadian);
        }
    }
}
