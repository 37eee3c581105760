// The once-per-process start-up work of the first map selection, and the record migrations.
#include "engine/io/SettingsStore.h"
#include "host/HttpClientUtil.h"
#include "menus/SelectMapScene.h"
#include "screenkit/MenuHelpers.h"
#include "state/AnimationUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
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

// The first start's writes go in one transaction: one sync instead of one per key, and a start cut
// short stores all of them or none (the migrations then run again on the next start).
void SelectMapScene::runFirstStart() {
    DataUtil::bIsStart = true;
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    SettingsWrites writes;
    if (store->getStringForKey(kKeyTodayVideoTimes).empty()) {
        writes.emplace_back(kKeyTodayVideoTimes, rr::Value(kTodayVideoTimesFirstValue));
    }
    DataUtil::getInstance()->initLanguage();
    HttpClientUtil::getInstance()->GetHttpFile("base_conf.json");
    AnimationUtil::getAnimationInstance()->addAllAnimationCache();
    addMapRecordMigration(writes);
    addCarRecordMigration(writes);
    if (!writes.empty()) {
        store->setValuesForKeys(writes);
    }
    // Results an earlier process could not store are paid into the migrated records.
    Progress::settleOwed();
}

void SelectMapScene::migrateMapRecords() {
    SettingsWrites writes;
    addMapRecordMigration(writes);
    if (!writes.empty()) {
        rr::SettingsStore::getInstance()->setValuesForKeys(writes);
    }
}

void SelectMapScene::migrateCarRecords() {
    SettingsWrites writes;
    addCarRecordMigration(writes);
    if (!writes.empty()) {
        rr::SettingsStore::getInstance()->setValuesForKeys(writes);
    }
}

void SelectMapScene::addMapRecordMigration(SettingsWrites& writes) {
    if (rr::SettingsStore::getInstance()->getIntegerForKey(kKeyMapDataVersion) == kCurrentDataVersion) {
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
        writes.emplace_back(key, rr::Value(ReadFileUtil::joinValueVector(record)));
    }
    writes.emplace_back(kKeyMapDataVersion, rr::Value(kCurrentDataVersion));
}

void SelectMapScene::addCarRecordMigration(SettingsWrites& writes) {
    if (rr::SettingsStore::getInstance()->getIntegerForKey(kKeyCarDataVersion) == kCurrentDataVersion) {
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
        writes.emplace_back(key, rr::Value(ReadFileUtil::joinValueVector(record)));
    }
    writes.emplace_back(kKeyCarDataVersion, rr::Value(kCurrentDataVersion));
}
