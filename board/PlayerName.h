#pragma once

#include <string>

// A player's name on the world board: 1 to 16 characters in well-formed UTF-8, each a digit 0-9, a space,
// "-", "_" or a letter of a script the game's fonts draw (Latin with the accents of Latin-1 and Latin
// Extended-A, Greek, Cyrillic, hiragana and katakana, the Han ideographs, Hangul syllables); no space at
// either end, no two spaces together, and the letters of one script (Han, kana and Hangul count as one),
// so a name cannot slip one look-alike letter of another script into a name someone else holds.
// The board compares names without case for ASCII letters only; other letters compare as they are.
namespace PlayerName {

enum class Problem { None, Empty, TooLong, NotUtf8, NotAllowed, Spaces, MixedScripts };

constexpr int kMaxCharacters = 16;

Problem check(const std::string& name);
inline bool isValid(const std::string& name) {
    return check(name) == Problem::None;
}
// An English sentence for the board's answer and the log.
const char* describe(Problem problem);

} // namespace PlayerName
