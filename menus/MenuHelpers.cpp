#include "menus/MenuHelpers.h"

#include "state/AudioUtil.h"
#include "state/DataUtil.h"

#include <cstdio>

std::string keyWithNumber(const char* format, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

std::string localized(const std::string& key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

bool isMenuBackKey(rr::KeyCode code) {
    return code == rr::KeyCode::Back || code == rr::KeyCode::Backspace || code == rr::KeyCode::Return;
}

void playButtonSound() {
    AudioUtil::playSound("sound/button.mp3", false);
}
