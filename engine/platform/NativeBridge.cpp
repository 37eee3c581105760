/*
 * Routes host calls through one process-wide slot that owns the installed bridge. While the slot
 * is empty, callers get a static fallback that logs and refuses each request, so get() never
 * returns null. The signature check stands apart from the slot and compares argument types with a
 * JNI parameter list.
 */
#include "engine/platform/NativeBridge.h"

#include "engine/base/Log.h"

namespace rr {

namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

// Used until a real host is installed: a game without a host still runs, every request is a no-op.
class LoggingBridge : public NativeBridge {
public:
    bool callStaticBoolean(const std::string& classPath, const std::string& method,
                           const std::string& signature, const std::vector<BridgeArg>&) override {
        Log::info("bridge", "no host: %s.%s%s answers false", classPath.c_str(), method.c_str(),
                  signature.c_str());
        return false;
    }
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<BridgeArg>&) override {
        Log::info("bridge", "no host: %s.%s%s not called", classPath.c_str(), method.c_str(),
                  signature.c_str());
    }
};

std::unique_ptr<NativeBridge>& installedBridge() {
    static std::unique_ptr<NativeBridge> bridge;
    return bridge;
}

} // namespace

bool bridgeArgsMatchSignature(const std::string& signature, const std::vector<BridgeArg>& args) {
    if (signature.empty() || signature[0] != '(') {
        return false;
    }
    size_t pos = 1;
    for (const BridgeArg& arg : args) {
        // `pos` moves only past text that matched, so it never exceeds the length and compare()
        // cannot throw. For "(ILjava/lang/String;)V" with an int and a string it goes 1, 2, 20.
        if (arg.isInt() && signature.compare(pos, 1, "I") == 0) {
            pos += 1;
        } else if (arg.isString() && signature.compare(pos, 18, kStringType) == 0) {
            pos += 18;
        } else {
            return false;
        }
    }
    // Parameters left over fail here; the return type after the parenthesis is not checked.
    return signature.compare(pos, 1, ")") == 0;
}

NativeBridge* NativeBridge::get() {
    static LoggingBridge fallback;
    NativeBridge* bridge = installedBridge().get();
    return bridge ? bridge : &fallback;
}

std::unique_ptr<NativeBridge> NativeBridge::set(std::unique_ptr<NativeBridge> backend) {
    std::unique_ptr<NativeBridge> previous = std::move(installedBridge());
    installedBridge() = std::move(backend);
    // Null after the first install, since the fallback never enters the slot.
    return previous;
}

} // namespace rr
