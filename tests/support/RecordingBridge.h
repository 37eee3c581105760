/*
 * Stands in for the native host and keeps each call with its arguments in one list, in call order.
 * The counting and filtering helpers work on that list, so a test can drive the game first and ask
 * afterwards which calls it made.
 */
#pragma once

#include "engine/platform/NativeBridge.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace rr::test {

// A host that remembers every call. It answers "is installed" for the package names in `installed`
// and false to every other question.
class RecordingBridge : public NativeBridge {
public:
    struct Call {
        std::string method;
        std::vector<BridgeArg> args;

        // The call as "method(arg,arg)".
        std::string text() const {
            // Integers are printed as digits and strings without quotes, so the number 3 and the
            // text "3" look the same here.
            std::string out = method + "(";
            for (size_t i = 0; i < args.size(); ++i) {
                out +=
                    (i ? "," : "") + (args[i].isInt() ? std::to_string(args[i].asInt()) : args[i].asString());
            }
            return out + ")";
        }
    };

    bool callStaticBoolean(const std::string&, const std::string& method, const std::string&,
                           const std::vector<BridgeArg>& args) override {
        // Recorded before the answer is worked out, so questions answered with false are in the
        // list too. The first and third strings are not kept.
        calls.push_back({method, args});
        // The size and type checks come first, so a call without arguments, or with a number,
        // gives false and args[0] is not touched.
        return method == "isAppInstalled" && !args.empty() && args[0].isString() &&
               installed.count(args[0].asString()) > 0;
    }
    void callStaticVoid(const std::string&, const std::string& method, const std::string&,
                        const std::vector<BridgeArg>& args) override {
        calls.push_back({method, args});
    }

    int count(const std::string& method) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const Call& call) { return call.method == method; }));
    }
    // The calls of one method, in order.
    std::vector<Call> callsOf(const std::string& method) const {
        std::vector<Call> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [&](const Call& call) { return call.method == method; });
        return out;
    }
    // The analytics events as "id=value".
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Call& call : callsOf("umengEvent")) {
            // Events with another number of arguments, or whose second one is no string, are left
            // out. The first argument is not shown.
            if (call.args.size() == 3 && call.args[1].isString()) {
                out.push_back(call.args[1].asString() + "=" + call.args[2].asString());
            }
        }
        return out;
    }

    // Filled by the test; a package name counts as installed when it is in this set.
    std::set<std::string> installed;
    std::vector<Call> calls;
};

} // namespace rr::test
