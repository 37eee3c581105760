#pragma once

#include "engine/platform/NativeBridge.h"

#include <jni.h>

namespace rr {

// Host calls through JNI into a running Java VM (the app's VM on Android, an embedded one elsewhere).
// A thread that is not attached to the VM is attached for the duration of the call. Strings are passed
// as UTF-16 converted from UTF-8, so every character (NUL and those outside the BMP included) arrives
// as it was. A missing class or method, or a Java exception thrown by the call, is logged and cleared.
class JniBridge : public NativeBridge {
public:
    explicit JniBridge(JavaVM* vm) : m_vm(vm) {}

    bool callStaticBoolean(const std::string& classPath, const std::string& method,
                           const std::string& signature, const std::vector<BridgeArg>& args) override;
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<BridgeArg>& args) override;

private:
    enum class Result { Boolean, Void };
    bool call(Result result, const std::string& classPath, const std::string& method,
              const std::string& signature, const std::vector<BridgeArg>& args);

    JavaVM* m_vm;
};

} // namespace rr
