#pragma once

#include <string>
#include <utility>
#include <vector>

// The web page's options, read the way a player's address bar needs: the page turns its query string
// into options (?lang=zh becomes --lang zh), and a typo there must not leave a black page. Each option is
// tried on its own; one that is refused is left out, so the game starts with its default (a refused
// configuration address becomes no downloads, hence no promotion row), and a short reason naming the
// option and the values it takes is kept for the page to show.
struct PageOptions {
    // The options to start with, without the program's name.
    std::vector<std::string> accepted;
    // One line per option left out, in the page's words (lang, not --lang).
    std::vector<std::string> notices;
};

// The page's options beyond the launcher's own: the world board's address (--board-url, "" for none).
const std::vector<std::pair<std::string, int>>& pageExtraOptions();

// Sorts `args` (without the program's name) into what the game starts with and what it left out.
PageOptions sortPageOptions(const std::vector<std::string>& args);
