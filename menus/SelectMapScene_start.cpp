// The once-per-process start-up work of the first map selection, and the record migrations.
#include "engine/io/SettingsStore.h"
#include "menus/MenuHelpers.h"
#include "menus/SelectMapScene.h"
#include "platform/HttpClientUtil.h"
#include "state/AnimationUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

namespace {

// The stored element when there is one and it passes the test, else the table's value. A damaged
// element (not a number) reads as 0 and so is replaced.
template <class Keep>
int keptOrDefault(const rr::ValueVector& stored, size_t index, int fallback, Keep keep) {
    if (stored.empty()) {
        return fallback;
    }
    int value = ReadFileUtil::intAt(stored, index);
    return keep(value) ? value : fallback;
}

bool isNotZero(int value) {
    return value != 0;
}
bool isAboveOne(int value) {
    return value > 1;
}

} // namespace

void SelectMapScene::runFirstStart() {
    DataUtil::bIsStart = true;
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    if (store->getStringForKey(kKeyTodayVideoTimes).empty()) {
        store->setStringForKey(kKeyTodayVideoTimes, kTodayVideoTimesFirstValue);
    }
    DataUtil::getInstance()->initLanguage();
    HttpClientUtil::getInstance()->GetHttpFile("base_conf.json");
    AnimationUtil::getAnimationInstance()->addAllAnimationCache();
    migrateMapRecords();
    migrateCarRecords();
}

void SelectMapScene::migrateMapRecords() {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    if (store->getIntegerForKey(kKeyMapDataVersion) == kCurrentDataVersion) {
        return;
    }
    for (int n = 1; n <= kMapCount; ++n) {
        std::string key = keyWithNumber(kKeyMapFormat, n);
        rr::ValueVector stored = ReadFileUtil::getValueVectorByKey(key);
        rr::ValueVector record{
            rr::Value(keptOrDefault(stored, 0, arrMapOpen[n - 1], isNotZero)),
            rr::Value(keptOrDefault(stored, 1, arrMapBest[n - 1], isNotZero)),
            rr::Value(arrMapCost[n - 1]),
        };
        ReadFileUtil::setValueVectorForKey(key, record);
    }
    store->setIntegerForKey(kKeyMapDataVersion, kCurrentDataVersion);
}

void SelectMapScene::migrateCarRecords() {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    if (store->getIntegerForKey(kKeyCarDataVersion) == kCurrentDataVersion) {
        return;
    }
    const int* partDefaults[kCarPartCount] = {arrCarPart1, arrCarPart2, arrCarPart3, arrCarPart4};
    for (int n = 1; n <= kCarCount; ++n) {
        std::string key = keyWithNumber(kKeyCarFormat, n);
        rr::ValueVector stored = ReadFileUtil::getValueVectorByKey(key);
        rr::ValueVector record{
            rr::Value(keptOrDefault(stored, 0, arrCarOpen[n - 1], isNotZero)),
            rr::Value(keptOrDefault(stored, 1, arrCarBest[n - 1], isNotZero)),
        };
        for (int part = 0; part < kCarPartCount; ++part) {
            record.push_back(
                rr::Value(keptOrDefault(stored, 2 + part, partDefaults[part][n - 1], isAboveOne)));
        }
        record.push_back(rr::Value(arrCarCost[n - 1]));
        ReadFileUtil::setValueVectorForKey(key, record);
    }
    store->setIntegerForKey(kKeyCarDataVersion, kCurrentDataVersion);
}
