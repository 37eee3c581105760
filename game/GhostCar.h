#pragma once

#include "engine/scene/PictureGroup.h"
#include "engine/scene/Sprite.h"
#include "game/record/RunRecording.h"

#include <vector>

// The best earlier run on this map with this car, drawn as a translucent car (body, wheels, driver) from
// its recorded poses, in step with the running run: it waits at its own start until the first pedal press,
// then goes on one recorded step per physics step, and stays where its run ended. Its sprites copy the
// car's frames and anchors and make one picture, faded once, so that its parts cover each other as the
// car's do (the driver does not show through the body, nor the body through a wheel). That picture is a
// draw call of its own (in the car's sheet); a frame moves five sprites and allocates nothing. It is no
// physics body: the run goes the same way with or without it.
class GhostCar : public rr::PictureGroup {
public:
    static constexpr uint8_t kOpacity = 110;

    // `parts` are the live car's sprites in pose order (null ones are left out of the drawing).
    static rr::RefPtr<GhostCar> create(const RunRecording& best, rr::Sprite* const (&parts)[kPosePartCount]);

    // Places the ghost for the run's physics step `step`; `startStep` is the step of the run's first
    // pedal press, or a negative number before it.
    void follow(uint32_t step, long startStep);
    // The ghost's own step for a run step (before interpolation).
    double ghostStep(uint32_t step, long startStep) const;

private:
    GhostCar() = default;
    bool initWithRun(const RunRecording& best, rr::Sprite* const (&parts)[kPosePartCount]);

    std::vector<CarPose> m_vecPoses;
    uint32_t m_nStartStep = 0;
    rr::Sprite* m_pParts[kPosePartCount] = {};
};
