// The web build has no signing library yet: it has no identity, so it uploads nothing.
#include "game/PlayerIdentity.h"

bool PlayerIdentity::loadOrCreate(const std::string&, std::string& error) {
    error = "this build signs no runs";
    return false;
}

std::string PlayerIdentity::submissionBody(const std::string&, const std::string&) const {
    return {};
}

std::string PlayerIdentity::nameClaimBody(const std::string&, int64_t) const {
    return {};
}
