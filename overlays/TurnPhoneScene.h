#pragma once

#include "screenkit/BaseScene.h"

// "Turn your phone": the whole screen, over whatever runs, while a phone is held upright. It takes every
// touch; turning the phone back removes it.
class TurnPhoneScene : public BaseScene {
public:
    TurnPhoneScene() = default;

    bool init() override;
};
