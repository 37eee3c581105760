// Progress records as a damaged store holds them: the input is split at the first newline into the
// balance and a car record; the readers and every transaction run on it.
#include "FuzzSupport.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    static bool opened = store->open(fuzz::directory() + "settings.db");
    (void)opened;
    std::string input = fuzz::text(data, size);
    size_t split = input.find('\n');
    store->setStringForKey(kKeyTotalCoins, input.substr(0, split));
    std::string record = split == std::string::npos ? std::string() : input.substr(split + 1);
    store->setStringForKey("car1", record);
    store->setStringForKey("map2", record);
    store->setStringForKey("map1", record);
    Progress::readTotalCoins();
    rr::ValueVector values = ReadFileUtil::getValueVectorByKey("car1");
    for (int part = 1; part <= 4; ++part) {
        int level = Progress::clampLevel(1, part, ReadFileUtil::intAt(values, static_cast<size_t>(part + 1)));
        Progress::buyUpgrade(1, part, getPartUpgradePrice(part, level, 1));
    }
    Progress::unlockRecord("map2", 2);
    Progress::storeRunResults(1, ReadFileUtil::intAt(values, 1), 1, ReadFileUtil::intAt(values, 0), 250);
    if (DataUtil::iTotalCoins < 0 || DataUtil::iTotalCoins > Progress::kMaxTotalCoins) {
        std::abort();
    }
    return 0;
}
