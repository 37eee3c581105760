#pragma once

namespace rr {
class Node;
}

// The driving HUD's fuel gauge and low-fuel warning as the player chose them: the coloured gauge (red to
// green) and red triangle, or, colour-safe, a striped gauge notched at every quarter and a hazard-striped
// diamond with an exclamation mark, told apart by shape and pattern. Same sheet, same draw call.
class FuelGaugeLook {
public:
    // Sets the pictures of "LoadingBar_Fuel" and "Sprite_FuelWarning" in the HUD's menu panel.
    static void apply(rr::Node* menuPanel);
};
