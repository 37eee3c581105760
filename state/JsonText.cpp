/*
 * Scans the nesting depth of JSON text in one cheap pass, and hands it to the parser only when the
 * depth is within the limit.
 */
#include "state/JsonText.h"

namespace {

// Counts brackets outside strings; stops at the first level past the limit.
bool nestingWithin(const char* text, size_t size, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 16, the sixteenth open level passes and the seventeenth is refused.
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            // Stray or mismatched closers are not judged here; the parser rejects them.
            --depth;
        }
    }
    return true;
}

} // namespace

bool parseJsonText(rapidjson::Document& document, const char* text, size_t size) {
    if (!nestingWithin(text, size, kMaxJsonDepth)) {
        // Drops whatever the document held from earlier use.
        document.SetNull();
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(text, size);
    return !document.HasParseError();
}
