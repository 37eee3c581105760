/*
 * Runs one table of names through PlayerName::check and isValid, each row pairing a name with the
 * Problem expected for it. The rows cover length, spaces, characters, broken UTF-8 and mixed
 * scripts, beside accepted names from several scripts.
 */
#include "board/PlayerName.h"

#include <gtest/gtest.h>
#include <string>

using Problem = PlayerName::Problem;

// The limit is 16 characters, not bytes: sixteen Han characters take 48 bytes and pass, a
// seventeenth is too long. Scripts are judged over the whole name, so a space between a Latin and
// a Cyrillic word does not help.
TEST(PlayerNameTest, NamesAreCheckedCharacterByCharacter) {
    // The name is a std::string so that a row can hold a zero byte: with its length of 8 given,
    // that row keeps all its bytes, where a plain literal would be tested as just "nul".
    const struct {
        std::string name;
        Problem problem;
    } cases[] = {
        {"Ann", Problem::None},
        {"sixteen_chars_ok", Problem::None},
        {"R2-D2 x", Problem::None},
        {"12345", Problem::None},
        {"Zoë Åström", Problem::None},
        {"Łukasz Ćwik", Problem::None},
        {"Σωκράτης", Problem::None},
        {"Дмитрий", Problem::None},
        {"山田太郎", Problem::None},
        {"やまだ タロー", Problem::None}, // kana and Han are one script
        {"김민준", Problem::None},
        {"一二三四五六七八九十一二三四五六", Problem::None}, // 16 characters, 48 bytes
        {"", Problem::Empty},
        {"seventeen_chars_x", Problem::TooLong},
        {"一二三四五六七八九十一二三四五六七", Problem::TooLong},
        {" leading", Problem::Spaces},
        {"trailing ", Problem::Spaces},
        {"two  spaces", Problem::Spaces},
        {" ", Problem::Spaces},
        {"tab\there", Problem::NotAllowed},
        {"new\nline", Problem::NotAllowed},
        {std::string("nul\0byte", 8), Problem::NotAllowed},
        {"bell\a", Problem::NotAllowed},
        {"Robert'); DROP", Problem::NotAllowed},
        {"quote\"d", Problem::NotAllowed},
        {"semi;colon", Problem::NotAllowed},
        {"<b>bold</b>", Problem::NotAllowed},
        {"race 🏎", Problem::NotAllowed},
        {"a\u200bb", Problem::NotAllowed},    // zero-width space
        {"e\u0301", Problem::NotAllowed},     // a combining accent
        {"x\u202eevil", Problem::NotAllowed}, // right-to-left override
        {"Ａnn", Problem::NotAllowed},        // fullwidth Latin
        {"\xff\xfe", Problem::NotUtf8},
        {"caf\xc3", Problem::NotUtf8},          // cut short
        {"\xc0\xaf", Problem::NotUtf8},         // an overlong "/"
        {"\xed\xa0\x80", Problem::NotUtf8},     // a surrogate
        {"\xf4\x90\x80\x80", Problem::NotUtf8}, // past U+10FFFF
        {"\x80start", Problem::NotUtf8},
        {"Pаul", Problem::MixedScripts}, // a Cyrillic а among Latin letters
        {"Αlex", Problem::MixedScripts}, // a Greek Alpha
        {"Ivan Иван", Problem::MixedScripts},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerName::check(c.name), c.problem) << '"' << c.name << '"';
        // Both functions must agree: isValid is true for Problem::None and false for the rest.
        EXPECT_EQ(PlayerName::isValid(c.name), c.problem == Problem::None) << '"' << c.name << '"';
    }
    EXPECT_NE(std::string(PlayerName::describe(Problem::TooLong)).find("16"), std::string::npos);
}
