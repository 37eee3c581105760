/*
 * Checks the clock, the daily video record and the language loading of DataUtil. Where a fixed
 * time is needed, a test replaces the clock and, if the day matters, the time zone, so the result
 * does not depend on when or where it runs. Language tests point FileUtils at a directory of plist
 * files, choose a language through the device override or the locale variables, call initLanguage
 * and look up texts. All of this is shared process state and has to be in place before the call
 * being checked.
 */
#include "state/DataUtil.h"

#include "StateTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/RunOptions.h"
#include "engine/render/FallbackFont.h"
#include "state/GameLanguage.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace fs = std::filesystem;
using rr::test::ScopedEnv;
using state_test::StoreFixture;

namespace {

// 2026-03-05 12:00:00 UTC.
constexpr int64_t kMarch5Noon = 1772712000;
constexpr int64_t kDay = 24 * 3600;

// Fixes the time for one scope. The destructor clears the override instead of restoring an earlier
// one, so the end of a nested instance also ends the outer one's effect.
class ClockOverride {
public:
    explicit ClockOverride(int64_t seconds) {
        DataUtil::setClockForTesting([seconds] { return seconds; });
    }
    ~ClockOverride() { DataUtil::setClockForTesting(nullptr); }
};

class ScopedTimeZone {
public:
    // The initialiser puts tz into TZ before the body runs; in the other order tzset would read
    // the old value.
    explicit ScopedTimeZone(const char* tz) : m_env("TZ", tz) { tzset(); }
    ~ScopedTimeZone() { tzset(); }

private:
    ScopedEnv m_env;
};

TEST(DataUtilTimeTest, TimeStampIsTheWallClockWithoutSetUp) {
    const int64_t before = std::time(nullptr);
    const int64_t stamp = DataUtil::getTimeStamp();
    const int64_t after = std::time(nullptr);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(DataUtilTimeTest, TimeStampKeepsSixtyFourBits) {
    // Cut to 32 signed bits, this value would come back as -192522496.
    const int64_t year2100 = 4102444800; // past the 32-bit limit of 2038
    ClockOverride clock(year2100);
    EXPECT_EQ(DataUtil::getTimeStamp(), year2100);
}

struct DayCase {
    const char* tz;
    int64_t time;
    int expectedDay;
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.tz << " @" << c.time;
}

class NowDataTest : public testing::TestWithParam<DayCase> {};

TEST_P(NowDataTest, DayOfTheLocalMonth) {
    ScopedTimeZone zone(GetParam().tz);
    ClockOverride clock(GetParam().time);
    EXPECT_EQ(DataUtil::getNowData(), GetParam().expectedDay);
}

// POSIX zone strings count hours west of UTC, so CST-8 is eight hours ahead and EST5 five behind.
// Noon minus 8 hours is 04:00 UTC on the 5th, which in EST5 is 23:00 on the 4th. March 5 plus 26
// days is March 31, plus 31 days April 5.
INSTANTIATE_TEST_SUITE_P(Days, NowDataTest,
                         testing::Values(DayCase{"UTC0", kMarch5Noon, 5},
                                         // Local midnight decides, not UTC's: 20:00 UTC is 04:00 next day.
                                         DayCase{"CST-8", kMarch5Noon + 8 * 3600, 6},
                                         DayCase{"EST5", kMarch5Noon - 8 * 3600, 4},
                                         // A month later the day of the month is the same number again.
                                         DayCase{"UTC0", kMarch5Noon + 31 * kDay, 5},
                                         DayCase{"UTC0", kMarch5Noon + 26 * kDay, 31}));

using TodayVideoTimesTest = StoreFixture;

TEST_F(TodayVideoTimesTest, StoresTodayAndTheCount) {
    ScopedTimeZone zone("UTC0");
    ClockOverride clock(kMarch5Noon);
    store()->setStringForKey(kKeyTodayVideoTimes, "1|0|");
    DataUtil::updateTodayVideoTimes(3);
    EXPECT_EQ(store()->getStringForKey(kKeyTodayVideoTimes), "5|3|");
}

// The record holds a day of the month and a count, but no month. Written on March 5 as 5 and 10,
// it matches getNowData again on April 5 with the ten still in it.
TEST_F(TodayVideoTimesTest, CountOfThe5thStillMatchesOnThe5thOfNextMonth) {
    ScopedTimeZone zone("UTC0");
    {
        ClockOverride clock(kMarch5Noon);
        DataUtil::updateTodayVideoTimes(10);
    }
    ClockOverride nextMonth(kMarch5Noon + 31 * kDay);
    const rr::ValueVector record = ReadFileUtil::getValueVectorByKey(kKeyTodayVideoTimes);
    EXPECT_EQ(ReadFileUtil::intAt(record, 0), DataUtil::getNowData());
    EXPECT_EQ(ReadFileUtil::intAt(record, 1), 10);
}

// Language selection over real language files: the built content when it has them all, else small files
// written here.
class LanguageTest : public testing::Test {
protected:
    // The built content is used only if every listed file exists. A single missing one makes the
    // second loop write all of them to the temporary directory, so the two sources are not mixed.
    void SetUp() override {
        const std::string content = RIDGERUN_CONTENT_DIR;
        bool complete = true;
        for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd();
             ++language) {
            complete = complete && fs::exists(content + "/" + language->file);
        }
        if (complete) {
            m_root = content;
        } else {
            m_root = m_dir.path();
            for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd();
                 ++language) {
                // The code makes each text differ, as in "Select map en" and "Select map zh", so a
                // test can tell which file was loaded.
                writeFile(language->file, dictionary(std::string("Select map ") + language->code));
            }
        }
        rr::FileUtils::getInstance()->setResourceRoot(m_root);
    }
    void TearDown() override {
        DataUtil::setDeviceLanguage("");
        rr::FallbackFont::set("");
    }

    static std::string dictionary(const std::string& selectMap) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>select_map</key><string>" +
               selectMap + "</string><key>m</key><string>m</string></dict></plist>\n";
    }
    // Names such as lg/en.plist contain a directory, which must exist before the stream can create
    // the file. The temporary stream closes at the end of its statement, so a later read finds the
    // whole text.
    void writeFile(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(m_dir.file(name)).parent_path());
        std::ofstream(m_dir.file(name), std::ios::binary) << text;
    }
    // Reads the file past DataUtil's loaded texts, so the expected value does not come from the
    // code being tested.
    static std::string textOf(const std::string& file, const std::string& key) {
        return rr::FileUtils::getInstance()->getValueMapFromFile(file)[key].asString();
    }

    rr::test::TempDirectory m_dir;
    std::string m_root;
};

struct LanguageCase {
    const char* name;
    const char* override;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expectedFile;
    // Cases that leave out this last field expect the default font; only the Japanese and Korean
    // ones name another.
    const char* expectedFallbackFont = rr::FallbackFont::kDefault;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageChoiceTest : public LanguageTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoiceTest, LoadsTheFileOfTheDeviceLanguage) {
    const LanguageCase& c = GetParam();
    ScopedEnv lcAll("LC_ALL", c.lcAll), lcMessages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    DataUtil::setDeviceLanguage(c.override);

    // If both files held the same text, loading the wrong one could go unnoticed.
    ASSERT_NE(textOf("lg/en.plist", "select_map"), textOf("lg/zh.plist", "select_map"));
    DataUtil::getInstance()->initLanguage();
    const std::string expected = textOf(c.expectedFile, "select_map");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(DataUtil::getInstance()->getStringByKey("select_map"), expected);
    EXPECT_EQ(rr::FallbackFont::get(), c.expectedFallbackFont);
}

// The override comes first, then LC_ALL, LC_MESSAGES and LANG, with empty values skipped: in
// EmptyLcAllSkipped zh_TW wins over en_GB. Only the language part counts, in either letter case
// and followed by _ or -, so de_DE@euro gives de and RU-ru gives ru, while german is not taken as
// de. A language without a file, such as it_IT, falls back to English.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageChoiceTest,
    testing::Values(
        LanguageCase{"LcAllChinese", "", "zh_CN.UTF-8", nullptr, "en_US.UTF-8", "lg/zh.plist"},
        LanguageCase{"LcAllWinsOverLang", "", "en_US.UTF-8", nullptr, "zh_CN.UTF-8", "lg/en.plist"},
        LanguageCase{"EmptyLcAllSkipped", "", "", "zh_TW", "en_GB", "lg/zh.plist"},
        LanguageCase{"LangOnly", "", nullptr, nullptr, "zh_HK.UTF-8", "lg/zh.plist"},
        LanguageCase{"OtherLanguage", "", nullptr, nullptr, "it_IT.UTF-8", "lg/en.plist"},
        LanguageCase{"LanguageOnlyAsPrefix", "", nullptr, nullptr, "german", "lg/en.plist"},
        LanguageCase{"Spanish", "", nullptr, nullptr, "es_MX.UTF-8", "lg/es.plist"},
        LanguageCase{"PortugueseOfBrazil", "", nullptr, "pt_BR.UTF-8", "en_US.UTF-8", "lg/pt.plist"},
        LanguageCase{"PortugueseOfPortugal", "", nullptr, nullptr, "pt_PT", "lg/pt.plist"},
        LanguageCase{"FrenchOfCanada", "", "fr_CA.UTF-8", nullptr, nullptr, "lg/fr.plist"},
        LanguageCase{"German", "", nullptr, nullptr, "de_DE@euro", "lg/de.plist"},
        LanguageCase{"Russian", "", nullptr, nullptr, "ru_RU.UTF-8", "lg/ru.plist"},
        LanguageCase{"BrowserTagUpperCase", "", nullptr, nullptr, "RU-ru", "lg/ru.plist"},
        LanguageCase{"Japanese", "", nullptr, nullptr, "ja_JP.UTF-8", "lg/ja.plist",
                     "fonts/NotoSansCJKjp-Bold.otf"},
        LanguageCase{"Korean", "", nullptr, nullptr, "ko_KR.UTF-8", "lg/ko.plist",
                     "fonts/NotoSansCJKkr-Bold.otf"},
        LanguageCase{"OverrideGerman", "de", "ja_JP.UTF-8", nullptr, nullptr, "lg/de.plist"},
        LanguageCase{"OverrideKorean", "ko", nullptr, nullptr, "zh_CN.UTF-8", "lg/ko.plist",
                     "fonts/NotoSansCJKkr-Bold.otf"},
        LanguageCase{"CLocale", "", nullptr, nullptr, "C", "lg/en.plist"},
        LanguageCase{"NothingSet", "", nullptr, nullptr, nullptr, "lg/en.plist"},
        LanguageCase{"OverrideChinese", "zh", "en_US.UTF-8", nullptr, "en_US.UTF-8", "lg/zh.plist"},
        LanguageCase{"OverrideEnglish", "en", "zh_CN.UTF-8", nullptr, nullptr, "lg/en.plist"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// --lang takes exactly the languages the game has files for.
TEST(GameLanguageTest, TheCommandLineTakesEveryLanguageOfTheGame) {
    std::vector<std::string> game, commandLine(std::begin(rr::kRunLanguages), std::end(rr::kRunLanguages));
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        game.emplace_back(language->code);
    }
    // Vector comparison covers order as well, so a new language has to be added to both lists at
    // the same position.
    EXPECT_EQ(game, commandLine);
}

TEST_F(LanguageTest, UnknownKeyGivesEmptyTextWithoutLog) {
    DataUtil::setDeviceLanguage("en");
    DataUtil::getInstance()->initLanguage();
    // Capturing starts after the load, so that only the lookup could add a line.
    rr::test::LogCapture log;
    EXPECT_EQ(DataUtil::getInstance()->getStringByKey("no_such_key"), "");
    EXPECT_TRUE(log.lines().empty());
}

class BadLanguageFileTest : public testing::Test {
protected:
    void SetUp() override { rr::FileUtils::getInstance()->setResourceRoot(m_dir.path()); }
    void TearDown() override { DataUtil::setDeviceLanguage(""); }
    rr::test::TempDirectory m_dir;
};

TEST_F(BadLanguageFileTest, MissingFileLogsAndLeavesTextsEmpty) {
    DataUtil::setDeviceLanguage("en");
    rr::test::LogCapture log;
    DataUtil::getInstance()->initLanguage();
    EXPECT_TRUE(log.contains("lg/en.plist"));
    // DataUtil is one shared instance, so this would also catch texts left behind by an earlier
    // load.
    EXPECT_EQ(DataUtil::getInstance()->getStringByKey("select_map"), "");
}

TEST_F(BadLanguageFileTest, BrokenFileLogsAndLeavesTextsEmpty) {
    fs::create_directories(m_dir.file("lg"));
    // The text breaks off inside a tag, after the key but before its value, so the key must not
    // end up with a partial text.
    std::ofstream(m_dir.file("lg/zh.plist")) << "<plist><dict><key>select_map</key><str";
    DataUtil::setDeviceLanguage("zh");
    rr::test::LogCapture log;
    DataUtil::getInstance()->initLanguage();
    EXPECT_TRUE(log.contains("lg/zh.plist"));
    EXPECT_EQ(DataUtil::getInstance()->getStringByKey("select_map"), "");
}

} // namespace
