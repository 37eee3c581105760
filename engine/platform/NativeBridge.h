#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace rr {

// One argument of a host call: an int (Java "I") or a UTF-8 string (Java "Ljava/lang/String;").
struct BridgeArg {
    BridgeArg(int value) : value(value) {}
    BridgeArg(std::string value) : value(std::move(value)) {}
    BridgeArg(const char* value) : value(std::string(value)) {}

    bool isInt() const { return std::holds_alternative<int>(value); }
    bool isString() const { return std::holds_alternative<std::string>(value); }
    int asInt() const { return std::get<int>(value); }
    const std::string& asString() const { return std::get<std::string>(value); }

    std::variant<int, std::string> value;
};

// True when `args` fit the parameter list of a JNI method signature such as "(ILjava/lang/String;)V":
// only int and String parameters are supported, so any other parameter type never matches.
bool bridgeArgsMatchSignature(const std::string& signature, const std::vector<BridgeArg>& args);

// Calls static methods of the host (the app's Android side, or a stand-in for it) by class path
// ("org/example/app/MainActivity"), method name and JNI signature. Every call looks the class and method
// up anew; nothing is cached. A class or method that cannot be found, or arguments that do not fit the
// signature, call nothing: a void call does nothing and a boolean call answers false. Main thread only.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;

    virtual bool callStaticBoolean(const std::string& classPath, const std::string& method,
                                   const std::string& signature, const std::vector<BridgeArg>& args) = 0;
    virtual void callStaticVoid(const std::string& classPath, const std::string& method,
                                const std::string& signature, const std::vector<BridgeArg>& args) = 0;

    // The process-wide backend. Until one is set, a default backend logs each call and answers false.
    static NativeBridge* get();
    // Installs `backend` (null restores the default) and hands back the previous one, so a caller that
    // keeps a raw pointer to its backend (to drive it, e.g. the desktop host's clock) knows it stays
    // alive until it is replaced.
    static std::unique_ptr<NativeBridge> set(std::unique_ptr<NativeBridge> backend);
};

} // namespace rr
