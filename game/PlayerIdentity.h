#pragma once

#include <cstdint>
#include <string>

// The player's identity on the world board: an Ed25519 key pair made on first use and kept in a file of
// its own in the data directory ("player-key", readable by its owner only), never in the settings
// store, a bug report or a log. Runs are signed with it. The web build keeps the same file in /data, the
// page's IndexedDB-backed folder, as an entry of its own beside the progress.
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

    // What is signed, and the bodies around a signature: one text for both builds (PlayerIdentity_body),
    // so a browser's submission is byte for byte a native one.
    static std::string runMessage(const std::string& name, const std::string& recording);
    static std::string nameMessage(const std::string& name, int64_t time);
    static std::string runJson(const std::string& recording, const std::string& keyHex,
                               const std::string& name, const std::string& signatureHex);
    static std::string nameJson(const std::string& keyHex, const std::string& name, int64_t time,
                                const std::string& signatureHex);
    static std::string base64(const std::string& bytes);

private:
    std::string m_publicKeyHex;
    std::string m_secretKey; // 64 bytes
};
