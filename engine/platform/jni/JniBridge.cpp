/*
 * Calls static Java methods from native code. Both public calls go through call(), which checks
 * the signature against the arguments, obtains a JNIEnv for the current thread, looks up the class
 * and method, converts the arguments and makes the call. A failure at any of these steps is logged
 * and returns false, and Java exceptions are cleared before control returns to the caller.
 */
#include "engine/platform/jni/JniBridge.h"

#include "engine/base/Log.h"
#include "engine/platform/Utf16.h"

namespace rr {

namespace {

constexpr const char* kTag = "jni";

// The JNIEnv of this thread, attaching it to the VM for the lifetime of the object when needed.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : m_vm(vm) {
        if (!vm) {
            return;
        }
        jint status = vm->GetEnv(reinterpret_cast<void**>(&m_env), JNI_VERSION_1_6);
        // Only an attachment made here sets m_attached. A thread that was already attached must
        // stay so after the call, since its Java callers still depend on it.
        if (status == JNI_EDETACHED) {
            m_env = nullptr;
            if (vm->AttachCurrentThread(reinterpret_cast<void**>(&m_env), nullptr) == JNI_OK) {
                m_attached = true;
            } else {
                m_env = nullptr;
            }
        } else if (status != JNI_OK) {
            m_env = nullptr;
        }
    }
    ~ThreadEnv() {
        if (m_attached) {
            m_vm->DetachCurrentThread();
        }
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const { return m_env; }

private:
    JavaVM* m_vm;
    JNIEnv* m_env = nullptr;
    bool m_attached = false;
};

// Deletes the local references made for one call, so a long-lived native thread does not fill the
// VM's local reference table.
class LocalRefs {
public:
    explicit LocalRefs(JNIEnv* env) : m_env(env) {}
    ~LocalRefs() {
        for (jobject ref : m_refs) {
            m_env->DeleteLocalRef(ref);
        }
    }
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;

    // Passes the reference through so it can wrap the JNI call that creates it. Null is not
    // recorded, as there is nothing to delete.
    template <typename T> T keep(T ref) {
        if (ref) {
            m_refs.push_back(ref);
        }
        return ref;
    }

private:
    JNIEnv* m_env;
    std::vector<jobject> m_refs;
};

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env) {
    // Most JNI functions must not be called while an exception is pending, so each failure path
    // clears it before going on.
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

// NewString takes a length, so an embedded NUL does not end the text. NewStringUTF would expect
// modified UTF-8, which encodes NUL and characters outside the BMP differently.
jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    std::u16string utf16 = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

// Exactly one character must follow the parenthesis: "(I)Z" has it at index 2 and a size of 4, so
// it passes for Z, while an object return type such as "(I)Ljava/lang/String;" is too long.
bool hasReturnType(const std::string& signature, char type) {
    size_t close = signature.find(')');
    return close != std::string::npos && close + 2 == signature.size() && signature[close + 1] == type;
}

} // namespace

// False can mean that the Java method answered false or that the call failed; only the log tells
// them apart.
bool JniBridge::callStaticBoolean(const std::string& classPath, const std::string& method,
                                  const std::string& signature, const std::vector<BridgeArg>& args) {
    return call(Result::Boolean, classPath, method, signature, args);
}

void JniBridge::callStaticVoid(const std::string& classPath, const std::string& method,
                               const std::string& signature, const std::vector<BridgeArg>& args) {
    call(Result::Void, classPath, method, signature, args);
}

bool JniBridge::call(Result result, const std::string& classPath, const std::string& method,
                     const std::string& signature, const std::vector<BridgeArg>& args) {
    const char* name = method.c_str();
    // A mismatch would make the VM read arguments that are not there: refuse it before touching JNI.
    if (!bridgeArgsMatchSignature(signature, args) ||
        !hasReturnType(signature, result == Result::Boolean ? 'Z' : 'V')) {
        Log::error(kTag, "%s.%s%s: arguments or return type do not fit, not called", classPath.c_str(), name,
                   signature.c_str());
        return false;
    }
    ThreadEnv threadEnv(m_vm);
    JNIEnv* env = threadEnv.get();
    if (!env) {
        Log::error(kTag, "%s.%s: no JNI environment for this thread, not called", classPath.c_str(), name);
        return false;
    }
    // Declared after threadEnv so that it is destroyed first: the references must be deleted while
    // the thread is still attached.
    LocalRefs refs(env);
    jclass hostClass = refs.keep(env->FindClass(classPath.c_str()));
    // With a null class the || skips the clearing in the condition, so the block clears the
    // exception itself.
    if (!hostClass || clearException(env)) {
        clearException(env);
        Log::error(kTag, "class %s not found, %s not called", classPath.c_str(), name);
        return false;
    }
    jmethodID methodId = env->GetStaticMethodID(hostClass, name, signature.c_str());
    if (!methodId || clearException(env)) {
        clearException(env);
        Log::error(kTag, "static method %s.%s%s not found, not called", classPath.c_str(), name,
                   signature.c_str());
        return false;
    }

    // One jvalue per argument, in order, as the A variants of the call functions take their
    // arguments from an array.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].isInt()) {
            values[i].i = args[i].asInt();
            continue;
        }
        // refs owns the string until call() returns, so it outlives the Java call that uses it.
        values[i].l = refs.keep(newJavaString(env, args[i].asString()));
        if (!values[i].l) {
            clearException(env);
            Log::error(kTag, "%s.%s: could not create a string argument, not called", classPath.c_str(),
                       name);
            return false;
        }
    }

    bool answer = false;
    if (result == Result::Boolean) {
        answer = env->CallStaticBooleanMethodA(hostClass, methodId, values.data()) == JNI_TRUE;
    } else {
        env->CallStaticVoidMethodA(hostClass, methodId, values.data());
    }
    // Checked before answer is used, because the returned value means nothing when the method
    // threw.
    if (clearException(env)) {
        Log::error(kTag, "%s.%s threw an exception", classPath.c_str(), name);
        return false;
    }
    return answer;
}

} // namespace rr
