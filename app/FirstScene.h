#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

// The scene the launch hook runs first.
rr::RefPtr<rr::Scene> createFirstScene();
// The pictures its first frame draws (content names), decoded while the window opens. A test checks
// that the first frame draws each of them.
std::vector<std::string> firstScenePictures();
