/*
 * Tests the JNI bridge against a real Java VM started inside the test program. A test calls
 * PlatfromUtil or the bridge, the Java host class writes down what reached it, and HostRecord
 * reads that record back through plain JNI calls. The VM is started by a global environment before
 * the first test, and the fixture clears the host's record and installs a fresh bridge for each
 * test, then puts the previous one back. Failing lookups, Java exceptions, malformed text and
 * calls from a foreign thread are covered as well.
 */
#include "engine/platform/jni/JniBridge.h"
#include "host/PlatfromUtil.h"

#include <gtest/gtest.h>

#include <jni.h>
#include <string>
#include <thread>
#include <vector>

// The VM uses SIGSEGV for itself; also applied by ctest, this keeps a direct run under ASan working.
extern "C" const char* __asan_default_options() {
    // ASan asks this function for its defaults while it starts, before main, so the options hold
    // without anything set in the environment. In a build without ASan the runtime that would call
    // it is absent.
    return "handle_segv=0:allow_user_segv_handler=1";
}

namespace {

constexpr const char* kHostClass = "org/ridgerun/app/AppActivity";

// Null until the environment's SetUp has run. The JNI helpers below go through it, so they must
// not be used from static initialisers.
JavaVM* g_vm = nullptr;

// A VM can be created only once per process, so one VM serves the whole executable.
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The options keep bare pointers into this string, so it has to live until
        // JNI_CreateJavaVM has returned.
        std::string classPath = std::string("-Djava.class.path=") + RIDGERUN_JNI_CLASS_PATH;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr}, // the VM itself checks every JNI call we make
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped silently, so
        // the tests cannot run without the JNI checks they count on.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        // The thread that creates the VM is attached to it from then on, which is why env() works
        // in the tests without attaching first.
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
    }
    void TearDown() override {
        if (g_vm) {
            // Waits for other attached threads that are not daemons, so a worker left attached
            // could hold up the end of the program.
            g_vm->DestroyJavaVM();
            g_vm = nullptr;
        }
    }
};

// Registering from a static initialiser puts the environment in place before the tests run,
// without a main of its own. The variable exists for that call; googletest owns the object and
// deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// Looked up anew on each call because a JNIEnv belongs to one thread. On a thread the VM does not
// know the result is null, so the helpers below are for attached threads.
JNIEnv* env() {
    JNIEnv* env = nullptr;
    g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// Every test-side JNI call is followed by a check, as -Xcheck:jni demands; it reports a missing one.
void expectNoException() {
    if (env()->ExceptionCheck()) {
        // Printed first, while the exception is still pending, then cleared, because most JNI
        // functions must not be called with one pending. ADD_FAILURE marks the test as failed but
        // lets it go on.
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "Java exception in the test helper";
    }
}

// Takes over the local reference and deletes it, so the caller must not use text afterwards. The
// characters need not end in a zero and may contain one, so the length is passed explicitly. A
// null reference is not handled.
std::u16string fromJava(jstring text) {
    const jchar* chars = env()->GetStringChars(text, nullptr);
    std::u16string result(reinterpret_cast<const char16_t*>(chars), env()->GetStringLength(text));
    env()->ReleaseStringChars(text, chars);
    env()->DeleteLocalRef(text);
    return result;
}

// Test-side access to the host class, straight through JNI so that it does not use the bridge under test.
class HostRecord {
public:
    HostRecord() {
        jclass local = env()->FindClass(kHostClass);
        expectNoException();
        // A local reference is tied to the current native frame and thread; the global one stays
        // valid for as long as this object keeps the class.
        m_class = static_cast<jclass>(env()->NewGlobalRef(local));
        env()->DeleteLocalRef(local);
    }
    ~HostRecord() { env()->DeleteGlobalRef(m_class); }

    void reset() {
        env()->CallStaticVoidMethod(m_class, method("reset", "()V"));
        expectNoException();
    }
    void addInstalled(const char* package) {
        // NewStringUTF expects Java's modified UTF-8, which for the ASCII package names used here
        // is the same as ordinary text.
        jstring text = env()->NewStringUTF(package);
        env()->CallStaticVoidMethod(m_class, method("addInstalled", "(Ljava/lang/String;)V"), text);
        expectNoException();
        env()->DeleteLocalRef(text);
    }
    // Fetches the record entry by entry, oldest first, as the tests expect it. An entry is the
    // method's name and its arguments joined by bars, such as "goAppStore|3|com.example.racer".
    // fromJava frees the reference of each entry, so a long record does not pile up local
    // references.
    std::vector<std::string> calls() {
        std::vector<std::string> calls;
        jint count = env()->CallStaticIntMethod(m_class, method("callCount", "()I"));
        expectNoException();
        for (jint i = 0; i < count; ++i) {
            auto text = static_cast<jstring>(
                env()->CallStaticObjectMethod(m_class, method("call", "(I)Ljava/lang/String;"), i));
            expectNoException();
            std::u16string call = fromJava(text);
            calls.emplace_back(call.begin(), call.end()); // records compared here are ASCII
        }
        return calls;
    }
    // After a single umengEvent, index 0 is the event's value and not its key, as the text cases
    // rely on.
    std::u16string stringArgument(int index) { return fromJava(stringArgumentRef(index)); }
    // The comparison happens in Java, so a mistake in fromJava cannot hide or imitate one in the
    // bridge.
    bool isSampleText(int index) {
        jstring text = stringArgumentRef(index);
        bool sample =
            env()->CallStaticBooleanMethod(m_class, method("isSampleText", "(Ljava/lang/String;)Z"), text);
        expectNoException();
        env()->DeleteLocalRef(text);
        return sample;
    }

private:
    // The reference returned is the caller's to delete: stringArgument leaves that to fromJava,
    // isSampleText does it itself.
    jstring stringArgumentRef(int index) {
        auto text = static_cast<jstring>(
            env()->CallStaticObjectMethod(m_class, method("stringArgument", "(I)Ljava/lang/String;"), index));
        expectNoException();
        return text;
    }
    // The signature is part of the lookup: "(I)Ljava/lang/String;" takes an int and returns a
    // String. A method that is not found gives null and is reported here as a test failure.
    jmethodID method(const char* name, const char* signature) {
        jmethodID id = env()->GetStaticMethodID(m_class, name, signature);
        expectNoException();
        return id;
    }

    jclass m_class;
};

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_vm, nullptr);
        // The host's record lives in the one VM all tests share, so calls from the test before
        // would otherwise show up in this one.
        m_host.reset();
        // PlatfromUtil reaches Java through the installed bridge. set returns the bridge it
        // replaces, which is kept for TearDown.
        m_previous = rr::NativeBridge::set(std::make_unique<rr::JniBridge>(g_vm));
    }
    void TearDown() override {
        rr::NativeBridge::set(std::move(m_previous));
        // A bridge call must not leave an exception pending, as that would upset the next JNI call
        // on this thread, in this test or a later one.
        EXPECT_FALSE(env()->ExceptionCheck());
    }

    HostRecord m_host;
    std::unique_ptr<rr::NativeBridge> m_previous;
};

struct GameCall {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*call)();
    std::vector<std::string> expected;
};

// googletest finds this by the argument's type and prints the name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const GameCall& call, std::ostream* out) {
    *out << call.name;
}

class JniBridgeGameCallTest : public JniBridgeTest, public ::testing::WithParamInterface<GameCall> {};

TEST_P(JniBridgeGameCallTest, ArrivesWithItsArguments) {
    GetParam().call();
    EXPECT_EQ(m_host.calls(), GetParam().expected);
}

// One game call can make two host calls, and their order counts: goSpecificPlatfrom(9) gives the
// request and then event 10 with "type" and "9". goAppStore sends its event for 8 but not for 3.
INSTANTIATE_TEST_SUITE_P(
    PlatfromUtil, JniBridgeGameCallTest,
    ::testing::Values(GameCall{"RatingRequest",
                               [] { PlatfromUtil::goSpecificPlatfrom(9); },
                               {"androidPlatfrom|9", "umengEvent|10|type|9"}},
                      GameCall{"RewardedVideoRequest",
                               [] { PlatfromUtil::goSpecificPlatfrom(11); },
                               {"androidPlatfrom|11", "umengEvent|10|type|11"}},
                      GameCall{"SceneStartedRequest",
                               [] { PlatfromUtil::goSpecificPlatfrom(12); },
                               {"androidPlatfrom|12", "umengEvent|10|type|12"}},
                      GameCall{"PromotedAppStorePage",
                               [] { PlatfromUtil::goAppStore(8, "com.example.racer"); },
                               {"goAppStore|8|com.example.racer", "umengEvent|10|ad|com.example.racer"}},
                      GameCall{"OtherStorePageSendsNoEvent",
                               [] { PlatfromUtil::goAppStore(3, "com.example.racer"); },
                               {"goAppStore|3|com.example.racer"}},
                      GameCall{"AnalyticsEvent",
                               [] { PlatfromUtil::umengEvent(10, "distance", "m2_d15"); },
                               {"umengEvent|10|distance|m2_d15"}},
                      GameCall{"InstalledQuery",
                               [] { EXPECT_FALSE(PlatfromUtil::isAppInstalled("com.example.absent")); },
                               {"isAppInstalled|com.example.absent"}}),
    [](const ::testing::TestParamInfo<GameCall>& info) { return std::string(info.param.name); });

TEST_F(JniBridgeTest, IsAppInstalledReturnsTheHostsAnswer) {
    m_host.addInstalled("com.example.present");
    EXPECT_TRUE(PlatfromUtil::isAppInstalled("com.example.present"));
    // The installed name is a prefix of this one, so the answer must come from comparing whole
    // names.
    EXPECT_FALSE(PlatfromUtil::isAppInstalled("com.example.present2"));
}

struct MissingTarget {
    const char* name;
    const char* classPath;
    const char* method;
    const char* signature;
    std::vector<rr::BridgeArg> args;
};

void PrintTo(const MissingTarget& target, std::ostream* out) {
    *out << target.name;
}

class JniBridgeMissingTest : public JniBridgeTest, public ::testing::WithParamInterface<MissingTarget> {};

// Each target is tried through both forms of call, and a boolean call that cannot be made answers
// false. The check between the two matters: an exception left by the first would make the JNI
// calls of the second illegal.
TEST_P(JniBridgeMissingTest, CallsNothingAndLeavesNoPendingException) {
    const MissingTarget& target = GetParam();
    rr::NativeBridge* bridge = rr::NativeBridge::get();
    bridge->callStaticVoid(target.classPath, target.method, target.signature, target.args);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_FALSE(bridge->callStaticBoolean(target.classPath, target.method, target.signature, target.args));
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(m_host.calls().empty());
}

// The return type belongs to a JNI signature, so "(I)Z" does not find a method returning void.
// ArgumentsDoNotFit gives one argument to a signature with two parameters; JNI does not compare
// these in a plain call, so the bridge has to notice before it calls.
INSTANTIATE_TEST_SUITE_P(
    Lookup, JniBridgeMissingTest,
    ::testing::Values(
        MissingTarget{"MissingClass",
                      "org/ridgerun/app/NoSuchActivity",
                      "isAppInstalled",
                      "(Ljava/lang/String;)Z",
                      {"com.example.present"}},
        MissingTarget{
            "MissingMethod", kHostClass, "isAppInstaled", "(Ljava/lang/String;)Z", {"com.example.present"}},
        MissingTarget{"WrongSignature", kHostClass, "androidPlatfrom", "(Ljava/lang/String;)V", {"9"}},
        MissingTarget{"WrongReturnType", kHostClass, "androidPlatfrom", "(I)Z", {9}},
        MissingTarget{"ArgumentsDoNotFit", kHostClass, "goAppStore", "(ILjava/lang/String;)V", {8}},
        MissingTarget{"UnsupportedParameterType", kHostClass, "androidPlatfrom", "(J)V", {9}}),
    [](const ::testing::TestParamInfo<MissingTarget>& info) { return std::string(info.param.name); });

TEST_F(JniBridgeTest, MissingHostMakesIsAppInstalledFalse) {
    // With the package installed the real host would answer true, so the false below comes from
    // the missing class.
    m_host.addInstalled("com.example.present");
    EXPECT_FALSE(rr::NativeBridge::get()->callStaticBoolean("org/ridgerun/app/NoSuchActivity",
                                                            "isAppInstalled", "(Ljava/lang/String;)Z",
                                                            {"com.example.present"}));
    EXPECT_TRUE(m_host.calls().empty());
}

TEST_F(JniBridgeTest, ExceptionThrownByTheHostIsCleared) {
    rr::NativeBridge::get()->callStaticVoid(kHostClass, "failingRequest", "(I)V", {5});
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(m_host.calls(), std::vector<std::string>{"failingRequest|5"});
    PlatfromUtil::goSpecificPlatfrom(9);
    // One entry from the failing request, which is recorded although it throws, and two from
    // goSpecificPlatfrom, which shows the bridge still works after the exception.
    EXPECT_EQ(m_host.calls().size(), 3u);
}

struct TextCase {
    const char* name;
    // A std::string carries its length, so a zero byte inside it counts. The EmbeddedNul case
    // needs the s suffix for this, since a plain literal would end at the zero.
    std::string utf8;
    std::u16string arrived;
};

void PrintTo(const TextCase& text, std::ostream* out) {
    *out << text.name;
}

class JniBridgeTextTest : public JniBridgeTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(JniBridgeTextTest, ArrivesAsUtf16) {
    PlatfromUtil::umengEvent(10, "text", GetParam().utf8);
    EXPECT_EQ(m_host.stringArgument(0), GetParam().arrived);
}

using namespace std::string_literals;

// Malformed input gives U+FFFD rather than an error. A sequence cut short at the end, E2 82, gives
// one. ED A0 80 gives three: A0 may not follow ED, so ED is replaced alone, and A0 and 80 are then
// stray bytes. By the same rule C0 AF gives two and F4 90 80 80 gives four. Valid F0 9F 9A 97
// becomes the surrogate pair D83D DE97.
INSTANTIATE_TEST_SUITE_P(
    Strings, JniBridgeTextTest,
    ::testing::Values(TextCase{"OutsideTheBmpAndCombining", "\xF0\x9F\x9A\x97 \xE8\xBD\xA6 e\xCC\x81",
                               u"\U0001F697 \u8F66 e\u0301"},
                      TextCase{"EmbeddedNul", "a\0b"s, u"a\0b"s}, TextCase{"Empty", "", u""},
                      TextCase{"LoneInvalidByte",
                               "a\xFF"
                               "b",
                               u"a\uFFFDb"},
                      TextCase{"TruncatedSequence", "ab\xE2\x82", u"ab\uFFFD"},
                      TextCase{"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      TextCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      TextCase{"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// goAppStore with 8 passes the text to the host twice, in the store request and in the event, so
// both copies are checked.
TEST_F(JniBridgeTest, TextOutsideTheBmpIsIntactOnTheJavaSide) {
    PlatfromUtil::goAppStore(8, "\xF0\x9F\x9A\x97 \xE8\xBD\xA6 e\xCC\x81");
    EXPECT_TRUE(m_host.isSampleText(0));
    EXPECT_TRUE(m_host.isSampleText(1));
}

TEST_F(JniBridgeTest, ThreadNotAttachedToTheVmIsAttachedForTheCall) {
    // Starts as a value the test would reject, so it passes only if the worker has really stored
    // JNI_EDETACHED.
    jint statusAfterCall = JNI_OK;
    std::thread worker([&] {
        PlatfromUtil::goSpecificPlatfrom(12);
        JNIEnv* workerEnv = nullptr;
        // Asked on the worker itself, after the call: JNI_EDETACHED shows that the bridge has
        // detached the thread it attached. A thread must not end while still attached.
        statusAfterCall = g_vm->GetEnv(reinterpret_cast<void**>(&workerEnv), JNI_VERSION_1_6);
    });
    // The record and the status are read only after the join, so the worker has finished writing
    // both.
    worker.join();
    EXPECT_EQ(m_host.calls(), (std::vector<std::string>{"androidPlatfrom|12", "umengEvent|10|type|12"}));
    EXPECT_EQ(statusAfterCall, JNI_EDETACHED);
}

} // namespace
