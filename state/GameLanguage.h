#pragma once

#include <string>

// A language the game has texts for: its code (what --lang takes), its language file and the font that
// draws what the display faces lack.
struct GameLanguage {
    const char* code;
    const char* file;
    const char* fallbackFont;
};

// Every language the game has, English first.
const GameLanguage* gameLanguagesBegin();
const GameLanguage* gameLanguagesEnd();

// The language of a locale tag ("de_DE.UTF-8", "pt-BR", "ja"; any case) by its first subtag; English
// for a language the game does not have, "C" and "POSIX".
const GameLanguage& gameLanguageForTag(const std::string& tag);
