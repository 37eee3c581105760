#pragma once

#include <string>

namespace rr {

// True for a name of Android's package form: dot-separated segments of ASCII letters, digits and '_',
// each segment non-empty and starting with a letter ("com.example.game_2"). Only such names are ever
// put into a URL or handed to another program.
bool isAndroidPackageName(const std::string& name);

// The store page of an app: https://play.google.com/store/apps/details?id=PKG (PKG must be valid).
std::string storePageUrl(const std::string& packageName);

// Opens `url` in the desktop's browser through xdg-open, without a shell and without waiting for it.
// Returns false when the helper process could not be started.
bool openInBrowser(const std::string& url);

} // namespace rr
