/*
 * Turns a command line into a RunOptions and writes the usage text. One pass over the arguments
 * matches built-in options first, then the caller's extra ones, and stops at the first error with
 * a message in `error`. Numbers and sizes go through small parsers that leave their outputs alone
 * on failure. Values are stored as they are met, so after a failure the options hold whatever came
 * before it. The language check, its error message and the usage text all read kRunLanguages, so
 * they agree.
 */
#include "engine/platform/RunOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rr {
namespace {

// Out of range is an error, not the nearest value: 99999999999999999999 frames is no request to run
// forever. 64 bits wherever `long` has 32 (the web build), so a 32-bit seed still fits.
bool parseLong(const char* text, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Empty text has to be tested by itself: strtoll then stops at the terminator, as it does
    // after a whole number. The `*end` test rejects trailing characters, as in "12x".
    if (!text[0] || *end != '\0' || errno == ERANGE) {
        return false;
    }
    out = value;
    return true;
}

bool parseScreen(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long long w = 0, h = 0;
    // The split is at the first 'x', so "1024x768x2" fails on "768x2" and "x768" on its empty
    // width. The range is checked before the casts to int, and both sides must pass before either
    // output is written.
    if (!parseLong(text.substr(0, x).c_str(), w) || !parseLong(text.substr(x + 1).c_str(), h) || w < 16 ||
        h < 16 || w > 16384 || h > 16384) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool isLanguageCode(const std::string& text) {
    for (const char* code : kRunLanguages) {
        if (text == code) {
            return true;
        }
    }
    return false;
}

std::string languageList() {
    std::string list;
    for (const char* code : kRunLanguages) {
        list += list.empty() ? "" : " ";
        list += code;
    }
    return list;
}

} // namespace

// Gives the values of the first entry with this name, or null. The pointer is into `extra` itself,
// so it must not outlive that entry.
const std::vector<std::string>* RunOptions::findExtra(const std::string& name) const {
    for (const auto& [key, values] : extra) {
        if (key == name) {
            return &values;
        }
    }
    return nullptr;
}

bool parseRunOptions(int argc, char** argv, const std::vector<std::pair<std::string, int>>& extraOptions,
                     RunOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument whatever it looks like, even one starting with "--", and moves
        // `i` onto it so that the loop does not read it as an option.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long number = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--data-dir" || arg == "--script" || arg == "--lang" || arg == "--screenshot" ||
                   arg == "--content") {
            if (!value(v)) {
                return false;
            }
            // The last arm catches whatever is left: a name added to the condition above needs its
            // own arm here, or it would set contentDir.
            std::string& target = arg == "--data-dir"     ? o.dataDir
                                  : arg == "--script"     ? o.scriptPath
                                  : arg == "--lang"       ? o.language
                                  : arg == "--screenshot" ? o.screenshotPath
                                                          : o.contentDir;
            target = v;
            if (arg == "--lang" && !isLanguageCode(target)) {
                error = "--lang takes one of " + languageList();
                return false;
            }
        } else if (arg == "--frames" || arg == "--seed") {
            // The seed is 32 bits; a frame count past 2^31 - 1 would take more than a year at 60 Hz.
            const long long high = arg == "--frames" ? 2147483647LL : 4294967295LL;
            // value() must come first, since `v` is null until it succeeds. The message below also
            // replaces the one it sets for a missing value.
            if (!value(v) || !parseLong(v, number) || number < 0 || number > high) {
                error = arg + " takes a whole number from 0 to " + std::to_string(high);
                return false;
            }
            if (arg == "--frames") {
                o.frames = static_cast<long>(number);
            } else {
                o.seed = static_cast<unsigned>(number);
            }
        } else if (arg == "--screen") {
            if (!value(v) || !parseScreen(v, o.screenWidth, o.screenHeight)) {
                error = "--screen takes WIDTHxHEIGHT, for example 1024x768";
                return false;
            }
        } else {
            bool known = false;
            for (const auto& [name, count] : extraOptions) {
                if (arg != "--" + name) {
                    continue;
                }
                // With argc 4 and the option at 2, a count of 1 fits (3 < 4) and a count of 2 does
                // not. A count of 0 makes a plain flag with no values.
                if (i + count >= argc) {
                    error = "option " + arg + " needs " + std::to_string(count) + " value(s)";
                    return false;
                }
                std::vector<std::string> values(argv + i + 1, argv + i + 1 + count);
                // Stops on the last value; the loop's own increment then reaches the next option.
                i += count;
                o.extra.push_back({name, values});
                known = true;
                break;
            }
            if (!known) {
                error = "unknown option " + arg + " (see --help)";
                return false;
            }
        }
    }
    return true;
}

// `extraUsage` goes in as it is, so its lines need their own indentation and a final newline.
std::string runOptionsUsage(const std::string& program, const std::string& extraUsage) {
    return "usage: " + program +
           " [options]\n"
           "  --headless             run without a window, on the virtual clock (60 frames per second)\n"
           "  --data-dir DIR         where progress is kept (default $XDG_DATA_HOME/" +
           program +
           ")\n"
           "  --script FILE          drive the game from a script (wait, tap, press, release, drag, key,\n"
           "                         pad, background, foreground, host-set, screenshot)\n"
           "  --frames N             stop after N frames\n"
           "  --screen WxH           screen size in pixels (default 960x540)\n"
           "  --lang CODE            language of the texts (default: from the locale): " +
           languageList() +
           "\n"
           "  --seed N               seed of the pseudo-random source (default 1)\n"
           "  --screenshot FILE      write a PNG of the last frame at exit\n"
           "  --content DIR          where the game's content is (default: beside the binary)\n" +
           extraUsage +
           "  --verbose              log debug lines too\n"
           "  --version              the program's name and version\n"
           "  --help                 this text\n";
}

} // namespace rr
