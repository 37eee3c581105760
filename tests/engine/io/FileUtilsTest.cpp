/*
 * Tests file lookup, whole-file reading, writing and property list parsing on real files in
 * temporary directories. Small helpers write and read files without going through FileUtils, so
 * its results are checked independently. Other helpers build property lists of a chosen depth, in
 * XML and in the binary form, to probe the reader's limits on both sides. Failure tests pair an
 * empty or false result with a log line that names the file.
 */
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyListReader.h"

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDirectory.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using rr::FileUtils;
using rr::test::LogCapture;
using rr::test::ScopedEnv;
using rr::test::TempDirectory;

namespace {

// Creates missing parent directories first, because an ofstream does not. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and can be read at
// once.
void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so a caller that must tell missing from
// empty has to check existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dataFile(const std::string& name) {
    return std::string(RIDGERUN_SOURCE_DIR) + "/tests/engine/io/data/" + name;
}

class FileUtilsTest : public testing::Test {
protected:
    // shared.txt is placed in res, physics and the root with different text, so its content tells
    // which place won the lookup. The other names exist in one place each.
    void SetUp() override {
        writeFile(root.file("res/GameScene.csb"), "layout");
        writeFile(root.file("res/shared.txt"), "from res");
        writeFile(root.file("physics/physics.plist"), "shapes");
        writeFile(root.file("physics/shared.txt"), "from physics");
        writeFile(root.file("shared.txt"), "from root");
        writeFile(root.file("only-root.txt"), "root only");
        files.setResourceRoot(root.path());
        files.setSearchPaths({"res", "physics"});
    }

    TempDirectory root;
    FileUtils files;
};

TEST_F(FileUtilsTest, ResolvesThroughSearchPathsThenResourceRoot) {
    struct Case {
        const char* name;
        const char* expected; // relative to the root; "" when not found
    } cases[] = {
        {"GameScene.csb", "res/GameScene.csb"},
        {"res/GameScene.csb", "res/GameScene.csb"},
        {"physics.plist", "physics/physics.plist"},
        {"physics/physics.plist", "physics/physics.plist"},
        {"shared.txt", "res/shared.txt"},
        {"only-root.txt", "only-root.txt"},
        {"missing.png", ""},
        {"", ""},
        {"res", ""},
    };
    // The last two rows are an empty name and an existing directory; neither counts as a file, so
    // both resolve to nothing.
    for (const Case& c : cases) {
        std::string expected = *c.expected ? root.file(c.expected) : "";
        // Both sides are normalised, so a difference in spelling such as a doubled slash does not
        // fail the comparison.
        EXPECT_EQ(fs::path(files.fullPathForFilename(c.name)).lexically_normal(),
                  fs::path(expected).lexically_normal())
            << c.name;
        EXPECT_EQ(files.isFileExist(c.name), *c.expected != '\0') << c.name;
    }
}

TEST_F(FileUtilsTest, ReplacingSearchPathsChangesTheOrder) {
    files.setSearchPaths({"physics", "res"});
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from physics");
    // An empty list leaves the root as the only place to look: shared.txt now comes from there,
    // and GameScene.csb, which exists only under res, is no longer found.
    files.setSearchPaths({});
    EXPECT_TRUE(files.getSearchPaths().empty());
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from root");
    EXPECT_FALSE(files.isFileExist("GameScene.csb"));
}

TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    std::string absolute = root.file("physics/shared.txt");
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files.getStringFromFile(absolute), "from physics");
    EXPECT_EQ(files.fullPathForFilename(root.file("nothing/here.txt")), "");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextAndBytes) {
    // The length 4 is given explicitly because the text holds a NUL after the a; without it the
    // string would end there and the test would not cover binary content.
    std::string binary("a\0b\xff", 4);
    writeFile(root.file("res/binary.bin"), binary);
    EXPECT_EQ(files.getStringFromFile("binary.bin"), binary);
    std::vector<unsigned char> bytes = files.getDataFromFile("binary.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    EXPECT_TRUE(files.getDataFromFile("missing.bin").empty());
    EXPECT_EQ(files.getStringFromFile("missing.bin"), "");
}

TEST(FileUtilsWritablePath, FollowsTheSetDirectoryThenXdgThenHome) {
    TempDirectory temp;
    std::string xdg = temp.file("xdg");
    std::string home = temp.file("home");
    ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
    ScopedEnv homeEnv("HOME", home.c_str());
    FileUtils files;
    files.setProductName("ridgerun");

    EXPECT_EQ(files.getWritablePath(), xdg + "/ridgerun/");
    EXPECT_TRUE(fs::is_directory(xdg + "/ridgerun"));

    // Neither data nor nested exists yet. The directory is expected to be created with its
    // parents, and the returned path to gain a closing slash.
    files.setWritablePath(temp.file("data/nested"));
    EXPECT_EQ(files.getWritablePath(), temp.file("data/nested") + "/");
    EXPECT_TRUE(fs::is_directory(temp.file("data/nested")));

    // An empty path removes the explicit choice, so the environment decides again.
    files.setWritablePath("");
    // A relative XDG_DATA_HOME counts as unset, so the result is the same as after the unsetenv
    // below: the directory under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(files.getWritablePath(), home + "/.local/share/ridgerun/");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(files.getWritablePath(), home + "/.local/share/ridgerun/");
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/ridgerun"));
}

TEST(FileUtilsWrite, ReplacesAtomicallyAndLeavesNoTemporaryFiles) {
    TempDirectory temp;
    FileUtils files;
    files.setWritablePath(temp.path());
    ASSERT_TRUE(files.writeStringToFile("first", "saved.json"));
    // Names the same file by its absolute path, while the first write used a name relative to the
    // writable path. Both must reach one file for the text to become second.
    ASSERT_TRUE(files.writeDataToFile({'s', 'e', 'c', 'o', 'n', 'd'}, temp.file("saved.json")));
    EXPECT_EQ(readFile(temp.file("saved.json")), "second");
    ASSERT_TRUE(files.writeStringToFile("", "empty.json"));
    EXPECT_TRUE(fs::exists(temp.file("empty.json")));
    EXPECT_EQ(fs::file_size(temp.file("empty.json")), 0u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) {
        ++entries;
    }
    // Only saved.json and empty.json may be there; a temporary file left by one of the three
    // writes would raise the count.
    EXPECT_EQ(entries, 2);
    EXPECT_TRUE(files.removeFile("empty.json"));
    EXPECT_FALSE(fs::exists(temp.file("empty.json")));
}

TEST(FileUtilsWrite, AFailedWriteKeepsTheOldCopyWhole) {
    TempDirectory temp;
    FileUtils files;
    files.setWritablePath(temp.path());
    ASSERT_TRUE(files.writeStringToFile("old copy", "ad_conf.json"));

    // A file-size limit makes the write fail half-way even for root, which ignores permissions.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit applies to the whole process, so the old value is kept to be put back right after
    // the write.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. The 100000 bytes written below pass 4096, and with SIGXFSZ ignored the write returns
    // an error instead of ending the process.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    LogCapture log;
    bool written = files.writeStringToFile(std::string(100000, 'x'), "ad_conf.json");
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("ad_conf.json"));
    EXPECT_EQ(readFile(temp.file("ad_conf.json")), "old copy");
    // Catches a half-written temporary file that was not removed after the failure.
    for (const auto& entry : fs::directory_iterator(temp.path())) {
        EXPECT_EQ(entry.path().filename(), "ad_conf.json") << "left behind: " << entry.path();
    }
}

TEST(FileUtilsWrite, FailsWithALogLineWhenTheDirectoryIsMissingOrReadOnly) {
    TempDirectory temp;
    FileUtils files;
    LogCapture log;
    EXPECT_FALSE(files.writeStringToFile("x", temp.file("no/such/dir/file.txt")));
    EXPECT_TRUE(log.contains("file.txt"));
    // Root ignores permission bits, so the read-only part would fail for a process running as
    // root.
    if (geteuid() != 0) {
        writeFile(temp.file("ro/keep.txt"), "kept");
        // Without the write bit on the directory no file can be created or renamed in it. Full
        // rights are given back below so that the temporary directory can be emptied.
        fs::permissions(temp.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(files.writeStringToFile("new", temp.file("ro/keep.txt")));
        fs::permissions(temp.file("ro"), fs::perms::owner_all);
        EXPECT_EQ(readFile(temp.file("ro/keep.txt")), "kept");
    }
}

// The parameter is a file name in the data directory. The same assertions run for the XML and the
// binary sample, so a value changed in one has to be changed in the other.
class PropertyListTest : public testing::TestWithParam<const char*> {};

TEST_P(PropertyListTest, ReadsEveryValueKind) {
    FileUtils files;
    rr::ValueMap map = files.getValueMapFromFile(dataFile(GetParam()));
    // Stops here on a wrong size, because operator[] below would quietly add an empty value for a
    // missing key.
    ASSERT_EQ(map.size(), 8u);
    EXPECT_EQ(map["name"].asString(), "car");
    EXPECT_EQ(map["count"].getType(), rr::Value::Type::Integer);
    EXPECT_EQ(map["count"].asInt(), 3);
    EXPECT_EQ(map["negative"].asInt(), -7);
    EXPECT_DOUBLE_EQ(map["ratio"].asDouble(), 0.5);
    EXPECT_EQ(map["enabled"].getType(), rr::Value::Type::Boolean);
    EXPECT_TRUE(map["enabled"].asBool());
    EXPECT_FALSE(map["off"].asBool());
    const rr::ValueVector& frames = map["frames"].asValueVector();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].asString(), "b.png");
    EXPECT_EQ(map["rect"].asValueMap().at("y").asInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PropertyListTest, testing::Values("sample.plist", "sample.bplist"));

TEST(PropertyListFailures, GiveAnEmptyMapAndNameTheFile) {
    TempDirectory temp;
    // The explicit length 11 keeps the leading NUL, which would otherwise make the string empty
    // and repeat the empty.plist case.
    writeFile(temp.file("garbage.plist"), std::string("\x00\x01\x02garbage\xff", 11));
    // A binary list keeps the trailer that locates its objects in its last 32 bytes, so cutting
    // off the end removes what the reader needs first.
    writeFile(temp.file("truncated.bplist"), readFile(dataFile("sample.bplist")).substr(0, 60));
    writeFile(temp.file("empty.plist"), "");
    const std::string cases[] = {dataFile("broken.plist"),   dataFile("array.plist"),
                                 temp.file("garbage.plist"), temp.file("truncated.bplist"),
                                 temp.file("empty.plist"),   temp.file("missing.plist")};
    FileUtils files;
    for (const std::string& path : cases) {
        // A new capture for each path, so a name logged for an earlier file cannot satisfy the
        // check for this one.
        LogCapture log;
        EXPECT_TRUE(files.getValueMapFromFile(path).empty()) << path;
        EXPECT_TRUE(log.contains(fs::path(path).filename().string())) << path;
    }
}

// The body becomes the value of the key k in the root dictionary, so it has to be exactly one XML
// value.
std::string xmlList(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key>" + body +
           "</dict></plist>\n";
}

// For 2 levels this gives <array><array></array></array> as the value of k; the root dictionary is
// not counted in levels.
std::string nestedArrays(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return xmlList(open + close);
}

// Writes the highest of the given bytes first: 0x0102 in 4 bytes becomes 00 00 01 02. Higher bits
// that do not fit are dropped.
void appendBigEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A binary list of a dictionary holding an array holding an array ... levels deep.
std::string nestedBinaryArrays(int levels) {
    std::string data = "bplist00";
    std::vector<uint64_t> offsets;
    // The root dictionary, its key and one object per level, so 3 levels make 5 objects, numbered
    // 0 to 4. levels has to be at least 1, because the innermost array is always written.
    const uint64_t objects = static_cast<uint64_t>(levels) + 2;
    offsets.push_back(data.size()); // 0: the root dictionary {"k": object 2}
    // The high half of a marker byte is the type and the low half the count: d1 is a dictionary
    // with one entry, 51 a one-letter ASCII string, a1 an array of one and a0 an empty array.
    data += '\xd1';
    appendBigEndian(data, 1, 4);
    appendBigEndian(data, 2, 4);
    offsets.push_back(data.size()); // 1: the key
    data += "\x51k";
    // Each array holds only the number of the next object. With 3 levels, objects 2 and 3 point to
    // 3 and 4, and 4 is the empty one added after the loop.
    for (uint64_t i = 2; i < objects - 1; ++i) {
        offsets.push_back(data.size());
        data += '\xa1';
        appendBigEndian(data, i + 1, 4);
    }
    offsets.push_back(data.size()); // the innermost: an empty array
    data += '\xa0';
    uint64_t table = data.size();
    for (uint64_t offset : offsets) {
        appendBigEndian(data, offset, 4);
    }
    // The 32-byte trailer: 6 unused bytes, the size of an offset, the size of an object reference,
    // then the object count, the root's number and the table's position in 8 bytes each. The two
    // sizes must match the 4 bytes used above.
    data += std::string(6, '\0');
    data += '\x04';
    data += '\x04';
    appendBigEndian(data, objects, 8);
    appendBigEndian(data, 0, 8);
    appendBigEndian(data, table, 8);
    return data;
}

// Property lists are outside input as far as the reader knows: nothing in one may crash or stall the
// game. Each of these once did (a stack overflow, libplist's abort on a NUL, a start of many seconds).
TEST(PropertyListLimits, RefuseWhatTheGameNeverHolds) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    std::string manyKeys;
    // Using the current length as the key number keeps the keys distinct: k0 comes first and, as
    // that entry is 20 characters long, k20 next. The loop ends just past the limit, so the size
    // alone is the reason for refusal.
    while (manyKeys.size() <= rr::PropertyListReader::kMaxBytes) {
        manyKeys += "<key>k" + std::to_string(manyKeys.size()) + "</key><true/>";
    }
    // Each form is tried one level past the limit, to pin the boundary, and at a depth far beyond
    // it, to show that the refusal itself does not recurse that deep.
    const Case cases[] = {
        {"deep.plist", nestedArrays(rr::PropertyListReader::kMaxDepth + 1), "nested too deeply"},
        {"very_deep.plist", nestedArrays(60000), "nested too deeply"},
        {"deep.bplist", nestedBinaryArrays(rr::PropertyListReader::kMaxDepth + 1), "nested deeper"},
        {"very_deep.bplist", nestedBinaryArrays(100000), "nested deeper"},
        {"nul.plist", xmlList(std::string("<string>a\0b</string>", 20)), "NUL"},
        {"huge.plist", xmlList("<dict>" + manyKeys + "</dict>"), "larger than"},
    };
    TempDirectory temp;
    FileUtils files;
    for (const Case& c : cases) {
        writeFile(temp.file(c.name), c.bytes);
        LogCapture log;
        EXPECT_TRUE(files.getValueMapFromFile(temp.file(c.name)).empty()) << c.name;
        EXPECT_TRUE(log.contains(c.name) && log.contains(c.logged)) << c.name;
    }
    // The deepest the limit allows still reads, in either form.
    for (const std::string& bytes : {nestedArrays(rr::PropertyListReader::kMaxDepth),
                                     nestedBinaryArrays(rr::PropertyListReader::kMaxDepth)}) {
        // The binary list gets the .plist name too, so the reader has to tell the forms apart by
        // content and not by extension.
        writeFile(temp.file("limit.plist"), bytes);
        EXPECT_EQ(files.getValueMapFromFile(temp.file("limit.plist")).count("k"), 1u);
    }
}

TEST(FileUtilsLimits, AFileLargerThanTheLimitIsNotRead) {
    TempDirectory temp;
    // One byte past the limit, which is refused both as text and as bytes; the log must name the
    // file, since an empty result alone looks like an empty file.
    writeFile(temp.file("big.json"), std::string(FileUtils::kMaxFileBytes + 1, '['));
    writeFile(temp.file("fits.json"), std::string(1000, '['));
    FileUtils files;
    LogCapture log;
    EXPECT_TRUE(files.getStringFromFile(temp.file("big.json")).empty());
    EXPECT_TRUE(files.getDataFromFile(temp.file("big.json")).empty());
    EXPECT_TRUE(log.contains("big.json"));
    EXPECT_EQ(files.getStringFromFile(temp.file("fits.json")).size(), 1000u);
}

} // namespace
