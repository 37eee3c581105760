#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

// The scene the launch hook runs first.
rr::RefPtr<rr::Scene> createFirstScene();
