/*
 * Sends run results, purchases and credits through Progress while the database refuses to change
 * the coin balance, then reads back the stored values they touch. The refusal is set up over a
 * second SQLite connection to the same file, so Progress meets it as a failing write. Owed results
 * live in memory and in a record file in the writable directory, and after a restart only the
 * record is left. The tests follow the balance and the game count to show that neither source is
 * paid twice.
 */
#include "state/OwedResults.h"
#include "StateTestSupport.h"
#include "engine/io/FileUtils.h"
#include "state/DataUtil.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using state_test::StoreFixture;

// A run's results that meet a full disk stay owed: they go with the next write that succeeds, or with the
// next start through the pending record, and are paid exactly once. The full disk is a trigger that fails
// every write of the balance with SQLite's own "database or disk is full", dropped to make room again.
class OwedResultsTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The pending record goes under the writable path, so this keeps it in the test's own
        // directory.
        rr::FileUtils::getInstance()->setWritablePath(dir().path());
        DataUtil::resetStateForTesting();
        // The second number is the best in both vectors. The third one of car1, 21, becomes 22
        // when a test buys the upgrade.
        ReadFileUtil::setValueVectorForKey("car1", {1, 0, 21, 1, 1, 1, 0});
        ReadFileUtil::setValueVectorForKey("map1", {1, 50, 0});
        store()->setIntegerForKey(kKeyTotalCoins, 150000);
        store()->setIntegerForKey(kKeyGameCount, 4);
        // Read after 150000 has been stored, because the tests compare the balance in memory as
        // well as the stored one.
        Progress::readTotalCoins();
    }
    void TearDown() override {
        StoreFixture::TearDown();
        rr::FileUtils::getInstance()->setWritablePath("");
    }
    // Opens a connection of its own for one statement. A trigger is part of the database file, so
    // the store's connection meets it at its next write.
    void sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir().file("settings.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
        sqlite3_close(db);
    }
    // The trigger fires on UPDATE only, so the balance row must exist already, which SetUp() sees
    // to. ABORT undoes just the failing statement; rolling back the rest of a transaction is left
    // to the code under test.
    void fillDisk() {
        sql("CREATE TRIGGER full_disk BEFORE UPDATE ON settings WHEN NEW.key = 'total_coins' "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    }
    void makeRoom() { sql("DROP TRIGGER full_disk;"); }
    // A new process on the same folder: nothing of this one's memory survives.
    void restart() {
        // The record file is not touched here, so the new start can find it.
        store()->close();
        DataUtil::resetStateForTesting();
        ASSERT_TRUE(store()->open(dir().file("settings.db")));
    }
    bool recordExists() const { return std::filesystem::exists(Progress::pendingResultsPath()); }

    // Vectors are stored as text with a bar after each number: {1, 50, 0} becomes 1|50|0|.
    // Comparing the whole struct also catches a write that went through only in part.
    struct Stored {
        std::string car1, map1;
        int coins, games;
        bool operator==(const Stored&) const = default;
    };
    Stored stored() {
        return {store()->getStringForKey("car1"), store()->getStringForKey("map1"),
                store()->getIntegerForKey(kKeyTotalCoins), store()->getIntegerForKey(kKeyGameCount)};
    }
};

TEST_F(OwedResultsTest, ResultsThatMeetAFullDiskGoWithTheNextWriteOnce) {
    const Stored before = stored();
    fillDisk();
    // The result is the game count after the write, or 0 when nothing could be stored.
    EXPECT_EQ(Progress::storeRunResults(1, 700, 1, 900, 4305), 0);
    EXPECT_EQ(Progress::storeRunResults(1, 650, 1, 950, 100), 0);
    EXPECT_FALSE(Progress::buyUpgrade(1, 1, 45000));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(Progress::hasOwedResults());
    EXPECT_TRUE(recordExists());
    EXPECT_EQ(DataUtil::iTotalCoins, 150000) << "owed coins are not spendable before they are stored";

    makeRoom();
    ASSERT_TRUE(Progress::buyUpgrade(1, 1, 45000));
    // The upgrade, both runs' coins and games, and the larger bests, in one transaction.
    EXPECT_EQ(stored(), (Stored{"1|950|22|1|1|1|0|", "1|700|0|", 150000 - 45000 + 4405, 6}));
    EXPECT_EQ(DataUtil::iTotalCoins, 150000 - 45000 + 4405);
    EXPECT_FALSE(Progress::hasOwedResults());
    EXPECT_FALSE(recordExists());

    // With nothing owed, settling succeeds and adds nothing, so the balance below grows only by
    // the 5 coins of the new run.
    EXPECT_TRUE(Progress::settleOwed());
    EXPECT_EQ(Progress::storeRunResults(1, 10, 1, 10, 5), 7)
        << "the next result counts on from the paid ones";
    EXPECT_EQ(stored().coins, 150000 - 45000 + 4405 + 5);
}

TEST_F(OwedResultsTest, EveryKindOfLaterWriteCarriesThem) {
    struct Case {
        const char* name;
        std::function<bool()> write;
        int spent;
    };
    // The field spent is what the write itself takes from the balance, so the credit has -10000
    // and ends at 150000 + 4305 + 10000 = 164305. The run row expects 6: four seeded games, the
    // owed one and its own.
    const Case cases[] = {
        {"upgrade", [] { return Progress::buyUpgrade(1, 1, 45000); }, 45000},
        {"credit",
         [] {
             return Progress::creditCoins(10000, {{kKeyClickRate, rr::Value(true)}});
         },
         -10000},
        {"run", [] { return Progress::storeRunResults(1, 0, 1, 0, 0) == 6; }, 0},
        {"settling", [] { return Progress::settleOwed(); }, 0},
    };
    for (const Case& c : cases) {
        // Called by hand so that each row starts from the seeded values. The framework's own calls
        // still surround the loop, so the store is opened and closed once more than there are
        // rows.
        SetUp();
        fillDisk();
        EXPECT_EQ(Progress::storeRunResults(1, 700, 1, 900, 4305), 0) << c.name;
        makeRoom();
        EXPECT_TRUE(c.write()) << c.name;
        EXPECT_EQ(stored().coins, 150000 + 4305 - c.spent) << c.name;
        EXPECT_EQ(stored().map1, "1|700|0|") << c.name;
        EXPECT_FALSE(Progress::hasOwedResults()) << c.name;
        TearDown();
        // The directory lasts for the whole test, so the files are removed here, after the store
        // has closed. A record left behind could pay into the next row.
        for (const char* file : {"settings.db", "settings.db-wal", "settings.db-shm", kPendingResultsFile}) {
            std::filesystem::remove(dir().file(file));
        }
    }
}

TEST_F(OwedResultsTest, ThePendingRecordPaysAtTheNextStartAndNeverTwice) {
    fillDisk();
    EXPECT_EQ(Progress::storeRunResults(1, 700, 1, 900, 4305), 0);
    ASSERT_TRUE(recordExists());
    const std::string record =
        rr::FileUtils::getInstance()->getStringFromFile(Progress::pendingResultsPath());
    EXPECT_NE(record.find("coins 4305\n"), std::string::npos) << record;

    makeRoom();
    restart();
    // After a restart the debt is known only to the record file, and it takes settleOwed() to read
    // it.
    EXPECT_FALSE(Progress::hasOwedResults());
    EXPECT_TRUE(Progress::settleOwed());
    const Stored paid{"1|900|21|1|1|1|0|", "1|700|0|", 154305, 5};
    EXPECT_EQ(stored(), paid);
    EXPECT_EQ(DataUtil::iTotalCoins, 154305);
    EXPECT_FALSE(recordExists());

    restart();
    EXPECT_TRUE(Progress::settleOwed());
    EXPECT_EQ(stored(), paid);

    // Paid, but the process ended before the record was removed: the stored id tells it apart.
    ASSERT_TRUE(rr::FileUtils::getInstance()->writeStringToFile(record, Progress::pendingResultsPath()));
    // The record carries the id of results already paid, so settling drops the file and leaves the
    // balance at 154305.
    restart();
    EXPECT_TRUE(Progress::settleOwed());
    EXPECT_EQ(stored(), paid);
    EXPECT_FALSE(recordExists());
}

TEST_F(OwedResultsTest, ARecordThatIsNoRecordIsLeftAloneAndPaysNothing) {
    for (const char* text :
         {"coins 99999\n", "id x\ncoins -5\n", "id x\nbest ../etc 5\n", "id x\nfree 7\n"}) {
        ASSERT_TRUE(rr::FileUtils::getInstance()->writeStringToFile(text, Progress::pendingResultsPath()));
        restart();
        // A file that is no valid record is no debt, so settling still succeeds. Unlike a paid
        // record, the file stays on disk.
        EXPECT_TRUE(Progress::settleOwed()) << text;
        EXPECT_EQ(stored().coins, 150000) << text;
        EXPECT_TRUE(recordExists()) << text;
    }
}

} // namespace
