#pragma once

#include "engine/platform/NativeBridge.h"

#include <string>
#include <vector>

namespace rr::test {

// A host that answers nothing and remembers every call as "method(arg,arg)".
class RecordingBridge : public NativeBridge {
public:
    bool callStaticBoolean(const std::string&, const std::string& method, const std::string&,
                           const std::vector<BridgeArg>& args) override {
        record(method, args);
        return false;
    }
    void callStaticVoid(const std::string&, const std::string& method, const std::string&,
                        const std::vector<BridgeArg>& args) override {
        record(method, args);
    }

    std::vector<std::string> calls;

private:
    void record(const std::string& method, const std::vector<BridgeArg>& args) {
        std::string text = method + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            text += (i ? "," : "") + (args[i].isInt() ? std::to_string(args[i].asInt()) : args[i].asString());
        }
        calls.push_back(text + ")");
    }
};

} // namespace rr::test
