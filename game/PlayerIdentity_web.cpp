// The web build's identity: the same key file as natively ("player-key" in /data, which the page keeps
// in IndexedDB, an entry of its own beside the progress), signed with TweetNaCl (Debian's node-tweetnacl,
// linked into the page's program by web/CMakeLists.txt). Its signing is synchronous, as the upload path
// is, and Ed25519 is deterministic: the same key signs the same bytes as libsodium does.
#include "game/PlayerIdentity.h"

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

constexpr const char kHeader[] = "ridgerun player key 1\n";
constexpr size_t kHeaderLength = sizeof kHeader - 1;
constexpr size_t kSecretBytes = 64;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kFileLength = kHeaderLength + 2 * kSecretBytes + 1;

// A new key pair from the browser's CSPRNG; false when the page has no signing library or randomness.
EM_JS(int, ridgerun_sign_keypair, (unsigned char* secretKey), {
    try {
        var pair = nacl.sign.keyPair();
        HEAPU8.set(pair.secretKey, secretKey);
        pair.secretKey.fill(0);
        return 1;
    } catch (error) {
        console.warn('ridgerun: no key pair made:', error);
        return 0;
    }
});

EM_JS(int, ridgerun_sign_detached,
      (const unsigned char* message, size_t size, const unsigned char* secretKey, unsigned char* signature), {
          try {
              var key = HEAPU8.slice(secretKey, secretKey + 64);
              var signed = nacl.sign.detached(HEAPU8.subarray(message, message + size), key);
              key.fill(0);
              HEAPU8.set(signed, signature);
              return 1;
          } catch (error) {
              console.warn('ridgerun: not signed:', error);
              return 0;
          }
      });

std::string hex(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool unhex(const char* text, size_t size, std::string& bytes) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bytes.clear();
    for (size_t i = 0; i + 1 < size; i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes.size() * 2 == size;
}

bool readKeyFile(const std::string& path, std::string& secret, std::string& error) {
    // One byte past the file's length is enough to tell a longer file.
    std::ifstream in(path, std::ios::binary);
    std::string content(kFileLength + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(in.gcount()));
    if (content.size() != kFileLength || content.compare(0, kHeaderLength, kHeader) != 0 ||
        content.back() != '\n' || !unhex(content.data() + kHeaderLength, 2 * kSecretBytes, secret)) {
        error = path + ": not a player key file; it is left as it is and runs are not uploaded";
        return false;
    }
    return true;
}

// Written whole under another name and renamed: the page writes /data back to IndexedDB after the
// rename, so a reload never finds half a key.
bool writeKeyFile(const std::string& path, const std::string& secret, std::string& error) {
    const std::string temporary = path + ".tmp";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const std::string text =
        kHeader + hex(reinterpret_cast<const unsigned char*>(secret.data()), secret.size()) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string signHex(const std::string& secretKey, const std::string& message) {
    unsigned char signature[kSignatureBytes];
    if (secretKey.size() != kSecretBytes ||
        !ridgerun_sign_detached(reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                reinterpret_cast<const unsigned char*>(secretKey.data()), signature)) {
        return {};
    }
    return hex(signature, sizeof signature);
}

} // namespace

bool PlayerIdentity::loadOrCreate(const std::string& dir, std::string& error) {
    const std::string path = dir + kFileName;
    std::string secret;
    if (access(path.c_str(), F_OK) != 0) {
        unsigned char secretKey[kSecretBytes];
        if (!ridgerun_sign_keypair(secretKey)) {
            error = "the page cannot make a key pair";
            return false;
        }
        secret.assign(reinterpret_cast<const char*>(secretKey), sizeof secretKey);
        std::memset(secretKey, 0, sizeof secretKey);
        if (!writeKeyFile(path, secret, error)) {
            return false;
        }
    } else if (!readKeyFile(path, secret, error)) {
        return false;
    }
    // As libsodium's secret key: the seed, then the public key.
    m_publicKeyHex = hex(reinterpret_cast<const unsigned char*>(secret.data()) + 32, 32);
    m_secretKey = std::move(secret);
    return true;
}

std::string PlayerIdentity::submissionBody(const std::string& name, const std::string& recording) const {
    return runJson(recording, m_publicKeyHex, name, signHex(m_secretKey, runMessage(name, recording)));
}

std::string PlayerIdentity::nameClaimBody(const std::string& name, int64_t time) const {
    return nameJson(m_publicKeyHex, name, time, signHex(m_secretKey, nameMessage(name, time)));
}
