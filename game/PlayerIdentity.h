#pragma once

#include <cstdint>
#include <string>

// The player's identity on the world board: an Ed25519 key pair made on first use and kept in a file of
// its own in the data directory ("player-key", readable by its owner only), never in the settings
// store, a bug report or a log. Runs are signed with it.
class PlayerIdentity {
public:
    static constexpr const char* kFileName = "player-key";

    // Reads the key file in `dir` (ending with /), or makes one when there is none. False with a
    // message when it cannot: a damaged file is left as it is (it may be the only copy of the key).
    bool loadOrCreate(const std::string& dir, std::string& error);
    bool isLoaded() const { return !m_publicKeyHex.empty(); }
    const std::string& publicKeyHex() const { return m_publicKeyHex; }

    // The board's submission body: the recording (base64), the key, the name and the signature over
    // "ridgerun run 1\n", the name, "\n" and the recording.
    std::string submissionBody(const std::string& name, const std::string& recording) const;
    // The board's name claim body: the key, the name, `time` (Unix seconds) and the signature over
    // "ridgerun name 1\n", the name, "\n" and the time in decimal.
    std::string nameClaimBody(const std::string& name, int64_t time) const;

private:
    std::string m_publicKeyHex;
    std::string m_secretKey; // 64 bytes
};
