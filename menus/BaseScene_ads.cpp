#include "menus/BaseScene.h"

// The promotion panel is built from the downloaded configuration; until that part lands, no panel.
void BaseScene::addOwnAds() {}
