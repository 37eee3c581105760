/*
 * Matches a locale tag to one row of a fixed language table. gameLanguageForTag cuts the tag down
 * to its lowercase first part and compares that with each row's code. The table is constant static
 * data, so the pointers and references handed out stay valid for the whole process.
 */
#include "state/GameLanguage.h"

#include "engine/render/FallbackFont.h"

#include <cctype>
#include <iterator>

namespace {

constexpr const char* kCjkFallback = rr::FallbackFont::kDefault;

// Japanese and Korean draw their Han characters in their own type, so each has its own Noto face.
constexpr GameLanguage kLanguages[] = {
    {"en", "lg/en.plist", kCjkFallback},
    {"zh", "lg/zh.plist", kCjkFallback},
    {"es", "lg/es.plist", kCjkFallback},
    {"pt", "lg/pt.plist", kCjkFallback},
    {"fr", "lg/fr.plist", kCjkFallback},
    {"de", "lg/de.plist", kCjkFallback},
    {"ru", "lg/ru.plist", kCjkFallback},
    {"ja", "lg/ja.plist", "fonts/NotoSansCJKjp-Bold.otf"},
    {"ko", "lg/ko.plist", "fonts/NotoSansCJKkr-Bold.otf"},
};

// "pt_BR.UTF-8" -> "pt", "zh-Hant" -> "zh".
std::string primarySubtag(const std::string& tag) {
    std::string subtag;
    for (char c : tag) {
        // A dot or an at sign ends the subtag too, so "de.UTF-8" and "de@euro" both give "de".
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            break;
        }
        subtag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return subtag;
}

} // namespace

const GameLanguage* gameLanguagesBegin() {
    return std::begin(kLanguages);
}

const GameLanguage* gameLanguagesEnd() {
    return std::end(kLanguages);
}

const GameLanguage& gameLanguageForTag(const std::string& tag) {
    const std::string subtag = primarySubtag(tag);
    for (const GameLanguage& language : kLanguages) {
        // The whole subtag has to match: "deu" is not "de" and ends at the fallback.
        if (subtag == language.code) {
            return language;
        }
    }
    // An empty tag lands here as well, so English has to stay the first row.
    return kLanguages[0];
}
