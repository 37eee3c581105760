#include "app/PageOptions.h"

#include "app/Launcher.h"
#include "game/BoardUploader.h"

#include <cstddef>

namespace {

// What the page's query string may hold, for the reason given for an unknown name.
constexpr const char* kPageOptionNames = "lang, run, seed, config-url, board-url, script-text";
// A name or value longer than this is shown cut: the message is one line on a phone.
constexpr size_t kShownLength = 32;

std::string shown(const std::string& text) {
    return text.size() <= kShownLength ? text : text.substr(0, kShownLength) + "\u2026";
}

// "--lang takes en or zh" reads "lang takes en or zh" on the page, where options have no dashes.
std::string withoutDashes(std::string text) {
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        text.erase(at, 2);
    }
    return text;
}

// The options as groups: each starts at a "--name" and holds the values after it.
std::vector<std::vector<std::string>> groupsOf(const std::vector<std::string>& args) {
    std::vector<std::vector<std::string>> groups;
    for (const std::string& arg : args) {
        if (groups.empty() || arg.rfind("--", 0) == 0) {
            groups.emplace_back();
        }
        groups.back().push_back(arg);
    }
    return groups;
}

bool accepts(const std::vector<std::string>& group, std::string& reason) {
    std::vector<std::string> words = {"ridgerun"};
    words.insert(words.end(), group.begin(), group.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    Launcher trial;
    if (!trial.parse(static_cast<int>(argv.size()), argv.data(), pageExtraOptions()) || !trial.readRun() ||
        !trial.applySettings()) {
        reason = trial.refusal();
        return false;
    }
    if (const auto* url = trial.options.findExtra("board-url");
        url && !BoardUploader::isBoardUrl((*url)[0])) {
        reason = "--board-url takes an http(s) URL ending with /";
        return false;
    }
    return true;
}

std::string noticeFor(const std::vector<std::string>& group, const std::string& reason) {
    std::string name = group[0].rfind("--", 0) == 0 ? group[0].substr(2) : group[0];
    std::string given = shown(name);
    if (group.size() > 1) {
        given += '=';
        given += shown(group[1]);
    }
    if (reason.rfind("unknown option", 0) == 0) {
        return given + " left out: no such option (the page takes " + kPageOptionNames + ")";
    }
    return given + " left out: " + withoutDashes(reason);
}

} // namespace

const std::vector<std::pair<std::string, int>>& pageExtraOptions() {
    static const std::vector<std::pair<std::string, int>> options = {{"board-url", 1}};
    return options;
}

PageOptions sortPageOptions(const std::vector<std::string>& args) {
    PageOptions sorted;
    for (const auto& group : groupsOf(args)) {
        std::string reason;
        if (accepts(group, reason)) {
            sorted.accepted.insert(sorted.accepted.end(), group.begin(), group.end());
            continue;
        }
        sorted.notices.push_back(noticeFor(group, reason));
        if (group[0] == "--config-url") {
            // Not the built-in address either: the player asked for another one.
            sorted.accepted.insert(sorted.accepted.end(), {"--config-url", ""});
        }
    }
    return sorted;
}
