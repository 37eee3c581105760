#pragma once

#include <string>

// The game headless in this process, as the balance workers use it: a director on the virtual clock with
// a null renderer, the content at `contentDir`, a settings file of its own in `dataDir` with the records
// a first start writes, silent audio and host. Logs below warnings are dropped. False (with `error` set)
// when the content or the store cannot be opened.
bool openBalanceSession(const std::string& contentDir, const std::string& dataDir, std::string& error);

// Wipes the store back to what a first start writes (a new player), keeping the session.
void resetBalanceProgress();
