/*
 * Tests the SQLite-backed settings store on real files in temporary directories. The basic tests
 * cover defaults, conversion between types, and persistence; a child process running this same
 * binary shows that writes cross process boundaries both ways. Other tests damage the file before
 * or after opening and expect it to be moved aside for a fresh one. The last group makes the path
 * unusable or the disk full, where the store must keep answering, from memory or by trying the
 * file again.
 */
#include "engine/io/SettingsStore.h"

#include "AllocCount.h"
#include "engine/io/FileUtils.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace fs = std::filesystem;
using rr::SettingsStore;
using rr::test::LogCapture;
using rr::test::TempDirectory;

namespace {

// Lists the copies the store has moved aside. A write-ahead log moved along with its database is
// left out, so one damaged store counts as one entry.
std::vector<fs::path> damagedCopies(const TempDirectory& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        if (entry.path().filename().string().rfind("settings.db.damaged-", 0) == 0 &&
            entry.path().filename().string().find("-wal") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs this same test binary as a separate process that writes one key through its own connection,
// the way the host writes its flags.
int writeFromAnotherProcess(const std::string& db, const std::string& kind, const std::string& key,
                            const std::string& value) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    env.push_back("RIDGERUN_WRITER_DB=" + db);
    env.push_back("RIDGERUN_WRITER_KIND=" + kind);
    env.push_back("RIDGERUN_WRITER_KEY=" + key);
    env.push_back("RIDGERUN_WRITER_VALUE=" + value);
    // These pointers lead into the strings of env, so env must be complete first: another
    // push_back could move the strings and leave the pointers dangling. posix_spawn needs the null
    // entry at the end.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=SettingsWriterProcess.DISABLED_WriteOneKey";
    // The writer test is named DISABLED_ so that ordinary runs pass it over; the child needs this
    // flag as well as the filter to run it.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Sends the child's standard output to /dev/null, so its test report does not mix with this
    // run's. Standard error stays visible.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A passing child exits with 0. Death by signal gives -1, as a failed spawn does, so callers
    // need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only runs inside the child started above.
TEST(SettingsWriterProcess, DISABLED_WriteOneKey) {
    const char* db = std::getenv("RIDGERUN_WRITER_DB");
    // The parent sets all four variables together, so this one check stands for the rest, which go
    // straight into std::string and must not be null.
    ASSERT_NE(db, nullptr);
    std::string kind = std::getenv("RIDGERUN_WRITER_KIND");
    std::string key = std::getenv("RIDGERUN_WRITER_KEY");
    std::string value = std::getenv("RIDGERUN_WRITER_VALUE");
    SettingsStore store;
    ASSERT_TRUE(store.open(db));
    if (kind == "bool") {
        store.setBoolForKey(key, value == "true");
    } else if (kind == "int") {
        store.setIntegerForKey(key, std::atoi(value.c_str()));
    } else {
        store.setStringForKey(key, value);
    }
}

// Gives each test an open store in its own directory. Members are destroyed in reverse order, so
// store lets go of its database while dir still exists; keep dir declared first.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(dbPath())); }
    std::string dbPath() const { return dir.file("settings.db"); }

    TempDirectory dir;
    SettingsStore store;
};

TEST_F(SettingsStoreTest, MissingKeysGiveTheirDefaults) {
    EXPECT_FALSE(store.getBoolForKey("sound_switch"));
    EXPECT_TRUE(store.getBoolForKey("sound_switch", true));
    EXPECT_EQ(store.getIntegerForKey("total_coins"), 0);
    EXPECT_EQ(store.getIntegerForKey("total_coins", 42), 42);
    EXPECT_EQ(store.getStringForKey("map1"), "");
    EXPECT_EQ(store.getStringForKey("map1", "1|0|0|"), "1|0|0|");
}

TEST_F(SettingsStoreTest, ValuesReadBackAsEveryType) {
    store.setBoolForKey("flag", true);
    store.setBoolForKey("cleared", false);
    store.setIntegerForKey("coins", -1234);
    store.setStringForKey("record", "1|1234|0|");
    store.setStringForKey("digits", "  77abc");
    store.setStringForKey("word", "true");
    store.setStringForKey("zero", "0");
    store.setStringForKey("empty", "");

    // One stored value must read sensibly as each type. Integers take the leading number:
    // "1|1234|0|" stops at the bar and gives 1, "  77abc" skips the blanks and gives 77, and
    // "true" gives 0. As a bool, "true" and nonzero numbers are true, while "0" and the empty
    // string are false.
    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        const char* asString;
    } cases[] = {
        {"flag", true, 1, "1"},           {"cleared", false, 0, "0"},      {"coins", true, -1234, "-1234"},
        {"record", true, 1, "1|1234|0|"}, {"digits", true, 77, "  77abc"}, {"word", true, 0, "true"},
        {"zero", false, 0, "0"},          {"empty", false, 0, ""},
    };
    for (const Case& c : cases) {
        // The default is the opposite of the expected answer, so falling back to it by mistake
        // cannot pass. The 99 and "default" below do the same.
        EXPECT_EQ(store.getBoolForKey(c.key, !c.asBool), c.asBool) << c.key;
        EXPECT_EQ(store.getIntegerForKey(c.key, 99), c.asInt) << c.key;
        EXPECT_EQ(store.getStringForKey(c.key, "default"), c.asString) << c.key;
    }
}

TEST_F(SettingsStoreTest, KeysAndValuesAreDataNotSql) {
    // Pasted into a statement, this text would close the quoted literal and drop the table. It has
    // to come back unchanged as key and value, and the table must still take the next write.
    const std::string nasty = "x'); DROP TABLE settings; --";
    store.setStringForKey(nasty, nasty);
    store.setIntegerForKey("after", 5);
    EXPECT_EQ(store.getStringForKey(nasty), nasty);
    EXPECT_EQ(store.getIntegerForKey("after"), 5);
}

TEST_F(SettingsStoreTest, OverwritesAndDeletes) {
    store.setIntegerForKey("game_count", 1);
    store.setIntegerForKey("game_count", 2);
    EXPECT_EQ(store.getIntegerForKey("game_count"), 2);
    // A string written over an integer replaces it, since a key has one value whatever type wrote
    // it; "3" then reads back as 3.
    store.setStringForKey("game_count", "3");
    EXPECT_EQ(store.getIntegerForKey("game_count"), 3);
    store.deleteValueForKey("game_count");
    EXPECT_EQ(store.getIntegerForKey("game_count", -5), -5);
}

TEST_F(SettingsStoreTest, PersistsAcrossReopen) {
    store.setIntegerForKey("total_coins", 5000);
    store.setStringForKey("car1", "1|0|1|1|1|1|0|");
    store.setBoolForKey("click_rate", true);
    // Closing first means that the second store can only get these values from the file.
    store.close();
    EXPECT_FALSE(store.isOpen());

    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(dbPath()));
    EXPECT_EQ(reopened.getIntegerForKey("total_coins"), 5000);
    EXPECT_EQ(reopened.getStringForKey("car1"), "1|0|1|1|1|1|0|");
    EXPECT_TRUE(reopened.getBoolForKey("click_rate"));
}

TEST_F(SettingsStoreTest, SeesWritesOfAnotherProcessBetweenTwoReads) {
    EXPECT_FALSE(store.getBoolForKey("get_reward"));
    EXPECT_EQ(store.getIntegerForKey("host_count"), 0);

    ASSERT_EQ(writeFromAnotherProcess(dbPath(), "bool", "get_reward", "true"), 0);
    ASSERT_EQ(writeFromAnotherProcess(dbPath(), "int", "host_count", "17"), 0);
    EXPECT_TRUE(store.getBoolForKey("get_reward"));
    EXPECT_EQ(store.getIntegerForKey("host_count"), 17);

    store.setBoolForKey("get_reward", false);
    // The child writes a different key after our own write, so this shows that its commit does not
    // bring back the older get_reward.
    ASSERT_EQ(writeFromAnotherProcess(dbPath(), "string", "note", "from host"), 0);
    EXPECT_FALSE(store.getBoolForKey("get_reward", true));
    EXPECT_EQ(store.getStringForKey("note"), "from host");
}

// The game reads the sound switch for every sound it plays, from the file each time (the host may have
// written it): once warm, such reads take no heap memory from any allocator.
TEST_F(SettingsStoreTest, SteadyReadsAllocateNothing) {
    store.setBoolForKey("sound_switch", false);
    store.setIntegerForKey("total_coins", 1234);
    // Warm-up: one-time allocations, such as preparing statements and filling caches, should
    // happen here, before counting begins.
    for (int i = 0; i < 10; ++i) {
        store.getBoolForKey("sound_switch", true);
        store.getIntegerForKey("total_coins");
    }
    const long before = alloc_count_read().all;
    // Counting is on only around the loop, and the results go into a plain int, because test
    // macros inside it could allocate and spoil the count.
    alloc_count_enable(1);
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        found += store.getBoolForKey("sound_switch", true) ? 0 : 1;
        found += store.getIntegerForKey("total_coins") == 1234 ? 1 : 0;
    }
    alloc_count_enable(0);
    EXPECT_EQ(alloc_count_read().all - before, 0);
    // Two reads in each of 200 rounds make 400. This proves the reads returned the stored values,
    // whose defaults would be true and 0, and did not skip the work.
    EXPECT_EQ(found, 400);
}

TEST_F(SettingsStoreTest, AnotherProcessSeesOurWritesAtOnce) {
    store.setIntegerForKey("counter", 1);
    // The child overwrites; had we held the value in an open transaction or a cache, this would differ.
    ASSERT_EQ(writeFromAnotherProcess(dbPath(), "int", "counter", "2"), 0);
    store.setStringForKey("other", "x");
    EXPECT_EQ(store.getIntegerForKey("counter"), 2);
}

struct DamageCase {
    const char* name;
    void (*damage)(const std::string& path);
};

void writeGarbage(const std::string& path) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void writeText(const std::string& path) {
    std::ofstream(path, std::ios::trunc) << "this is not a database\n";
}

// A real store with enough rows to span many pages, cut in half.
void truncateRealDatabase(const std::string& path) {
    {
        // The inner scope destroys the store, and with it the connection, before the file is cut.
        // 400 values of 200 bytes make 80,000 bytes, about 20 pages of 4096, so half the file
        // loses real pages.
        SettingsStore filler;
        filler.open(path);
        for (int i = 0; i < 400; ++i) {
            filler.setStringForKey("key" + std::to_string(i),
                                   std::string(200, static_cast<char>('a' + i % 26)));
        }
    }
    // A leftover write-ahead log could give SQLite back the pages about to be cut off. Removing a
    // file that does not exist is no error here.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    fs::resize_file(path, fs::file_size(path) / 2);
}

// Valid header, but the b-tree pages overwritten.
void scribbleOverPages(const std::string& path) {
    truncateRealDatabase(path);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // With 4096-byte pages this starts 10 bytes into the second page, so the first, with the file
    // header and the schema, stays intact. The 8192 bytes then run through pages two and three and
    // 10 bytes into page four.
    file.seekp(4096 + 10);
    std::string junk(8192, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Another program's database: valid SQLite, but its settings table has other columns.
void writeForeignSchema(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', 'b');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs one body over several kinds of damage; each case makes its own broken file before the store
// sees the path.
class SettingsDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(SettingsDamageTest, MovesTheFileAsideAndStartsFresh) {
    TempDirectory dir;
    std::string path = dir.file("settings.db");
    GetParam().damage(path);
    // Read before the store opens, because opening moves the file away; the copy is later compared
    // with these bytes.
    std::string damagedBytes = readFile(path);

    LogCapture log;
    SettingsStore store;
    EXPECT_TRUE(store.open(path));
    EXPECT_TRUE(log.contains("damaged settings file"));

    std::vector<fs::path> aside = damagedCopies(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), damagedBytes) << "the damaged copy is kept as it was";

    EXPECT_EQ(store.getIntegerForKey("total_coins", 3), 3);
    store.setIntegerForKey("total_coins", 10);
    EXPECT_EQ(store.getIntegerForKey("total_coins"), 10);
    store.close();
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.getIntegerForKey("total_coins"), 10);
    // Still one copy: the fresh file opens as a healthy database and is not moved aside in its
    // turn.
    EXPECT_EQ(damagedCopies(dir).size(), 1u);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Damage, SettingsDamageTest,
                         testing::Values(DamageCase{"Garbage", writeGarbage}, DamageCase{"Text", writeText},
                                         DamageCase{"Truncated", truncateRealDatabase},
                                         DamageCase{"Scribbled", scribbleOverPages},
                                         DamageCase{"ForeignSchema", writeForeignSchema}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// Another writer breaks the file while the store is open: the damage shows on a later call, not at open.
TEST(SettingsDamageLater, IsMovedAsideOnTheNextCallAndAFreshStoreGoesOn) {
    TempDirectory dir;
    std::string path = dir.file("settings.db");
    SettingsStore store;
    ASSERT_TRUE(store.open(path));
    store.setIntegerForKey("total_coins", 5);

    sqlite3* foreign = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &foreign), SQLITE_OK);
    // Pointing the table at a page that does not exist, and bumping the schema cookie so that every
    // other connection reloads the schema.
    ASSERT_EQ(sqlite3_exec(foreign,
                           "PRAGMA writable_schema=ON;"
                           "UPDATE sqlite_schema SET rootpage=9999 WHERE name='settings';"
                           "PRAGMA schema_version=1000;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(foreign);

    LogCapture log;
    // The call that meets the damage returns the caller's default, not the 5 stored earlier, and
    // moves the file aside within that same call.
    EXPECT_EQ(store.getIntegerForKey("total_coins", -1), -1);
    EXPECT_TRUE(log.contains("damaged settings file"));
    EXPECT_EQ(damagedCopies(dir).size(), 1u);
    store.setIntegerForKey("total_coins", 6);
    EXPECT_EQ(store.getIntegerForKey("total_coins"), 6);
}

TEST(SettingsStoreLazyOpen, UsesTheWritablePathWhenNotOpened) {
    TempDirectory dir;
    rr::FileUtils::getInstance()->setWritablePath(dir.path());
    SettingsStore store;
    // No open() came before, so this first write must open the store itself, at settings.db under
    // the writable path.
    store.setIntegerForKey("ad_version", 4);
    EXPECT_EQ(store.getPath(), dir.path() + "settings.db");
    EXPECT_TRUE(fs::exists(dir.file("settings.db")));
    EXPECT_EQ(store.getIntegerForKey("ad_version"), 4);
    rr::FileUtils::getInstance()->setWritablePath("");
}

// The game must still be playable: it starts on defaults and keeps the session's writes in memory.
TEST(SettingsStoreUnavailable, ReturnsDefaultsThenTheSessionsWrites) {
    TempDirectory dir;
    LogCapture log;
    SettingsStore store;
    // The parent directories do not exist, and the store must not create them. open() reports
    // false, but the object stays usable in memory.
    EXPECT_FALSE(store.open(dir.file("no/such/dir/settings.db")));
    EXPECT_TRUE(store.isInMemory());
    EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 8);
    store.setIntegerForKey("total_coins", 5);
    EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 5);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("settings are unavailable at " + dir.file("no/such/dir/settings.db")));
    EXPECT_FALSE(fs::exists(dir.file("no")));
}

// Paths that can never hold the store. A FIFO must not even be opened by SQLite: its first read would
// block the game for good. Each gives defaults, keeps the session's writes in memory and says why in one
// warning line, not on every call; the path is left as it is.
TEST(SettingsStoreUnavailable, PathsThatAreNoFileGiveDefaultsAndOneLogLine) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* logged;
    };
    // The link points into a directory that does not exist either, so the file could not be
    // created through it. Each case also names the reason expected in the log line.
    const Case cases[] = {
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "a directory"},
        {"dangling link", [](const std::string& p) { fs::create_symlink(p + ".gone/x", p); },
         "a dangling link"},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        std::string path = dir.file("settings.db");
        c.make(path);
        LogCapture log;
        SettingsStore store;
        EXPECT_FALSE(store.open(path)) << c.name;
        EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 8) << c.name;
        for (int i = 0; i < 3; ++i) {
            store.setIntegerForKey("total_coins", 5 + i);
            EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 5 + i) << c.name;
        }
        // A batch write also reports success in memory, and its values read back like single ones.
        EXPECT_TRUE(store.setValuesForKeys({{"total_coins", rr::Value(9)}, {"map1", rr::Value("1|0|0|")}}))
            << c.name;
        EXPECT_EQ(store.getStringForKey("map1"), "1|0|0|") << c.name;
        EXPECT_EQ(log.countContaining(c.logged), 1) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_FALSE(fs::is_regular_file(path)) << "the path is not replaced by a file: " << c.name;
        EXPECT_TRUE(damagedCopies(dir).empty()) << "nothing that is not a database is moved: " << c.name;
    }
}

TEST(SettingsStoreUnavailable, AReadOnlyDirectoryGivesDefaults) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    TempDirectory dir;
    fs::create_directory(dir.file("ro"));
    // Owner read and execute without write: the directory can be entered and listed, but no file
    // can be created in it.
    fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    SettingsStore store;
    EXPECT_FALSE(store.open(dir.file("ro/settings.db")));
    EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 8);
    store.setIntegerForKey("total_coins", 5);
    EXPECT_FALSE(fs::exists(dir.file("ro/settings.db")));
    // Write permission is needed again before the directory's contents can be removed.
    fs::permissions(dir.file("ro"), fs::perms::owner_all);
}

} // namespace

namespace {

// A full disk passes: the file is no unusable path, so the store does not give it up for one in memory
// (that would show a fresh game for the rest of the session); it reads the file again once there is room.
TEST(SettingsStoreUnavailable, AFullDiskAtOpenIsTriedAgainNotReplacedByMemory) {
    TempDirectory dir;
    testsupport::FullDisk disk(dir.file("disk"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    }
    const std::string path = dir.file("disk/settings.db");
    {
        // Saves a value while there is room; the scope then ends and releases this store before
        // the disk is filled.
        SettingsStore store;
        ASSERT_TRUE(store.open(path));
        store.setIntegerForKey("total_coins", 19535);
    }
    disk.fill();
    SettingsStore store;
    // Opening on a full disk may succeed or fail, and both are accepted. If it fails, defaults are
    // served until room is made; either way the store must not have switched to memory.
    const bool opened = store.open(path);
    EXPECT_FALSE(store.isInMemory());
    if (!opened) {
        EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 8);
        disk.makeRoom();
    }
    // The same store object, with no second open() call, must now find the saved 19535 in the
    // file.
    EXPECT_EQ(store.getIntegerForKey("total_coins", 8), 19535);
    store.setIntegerForKey("game_count", 2);
    EXPECT_EQ(store.getIntegerForKey("game_count"), 2);
}

} // namespace
