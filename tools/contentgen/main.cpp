// Generates every picture, sprite sheet, sound and the body-shape file of the game into one folder.
// Usage: contentgen OUTPUT_DIR
#include "AppIcons.h"
#include "Backgrounds.h"
#include "BodyShapes.h"
#include "Cars.h"
#include "GamePictures.h"
#include "Sounds.h"
#include "SpriteSheet.h"
#include "UiPictures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace contentgen;

namespace {

bool makeDirs(const std::string& root) {
    for (const char* sub : {"res", "physics", "scence", "sound", "web"}) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(root) / sub, ec);
        if (ec) {
            std::fprintf(stderr, "contentgen: cannot create %s/%s: %s\n", root.c_str(), sub,
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

bool writeSheets(const std::string& root) {
    SpriteSheet cars;
    addCarPictures(cars);
    // The gates stand among the car's parts in the drawing order, so they share the car's sheet and go
    // out in its draw call.
    addStationPictures(cars);
    addCarEffectPictures(cars);
    SpriteSheet ui;
    addUiPictures(ui);
    SpriteSheet game;
    addGamePictures(game);
    addHudPictures(game);
    return cars.write(root + "/physics", "car_images", "car_effects") && ui.write(root + "/res", "ui") &&
           game.write(root + "/res", "game");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentgen OUTPUT_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    bool ok = makeDirs(root) && writeBodyShapes(root + "/physics/physics.plist") && writeSheets(root) &&
              writeBackgrounds(root) && writeSounds(root + "/sound") && writeAppIcons(root + "/web");
    return ok ? 0 : 1;
}
