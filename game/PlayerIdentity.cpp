/*
 * Keeps an Ed25519 key pair in a private file and signs runs and name claims with it. loadOrCreate
 * reads the file, or makes and stores a key when there is none, then fills both members. The two
 * body methods build a message, sign it through signHex and pass the signature with the public key
 * to a JSON builder. They need a loadOrCreate that returned true, because signing reads a full
 * secret key from m_secretKey.
 */
#include "game/PlayerIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char kHeader[] = "ridgerun player key 1\n";
constexpr size_t kHeaderLength = sizeof kHeader - 1;
// Header, two hex digits for each key byte and a closing newline: 22 + 2 * 64 + 1 = 151 bytes.
constexpr size_t kFileLength = kHeaderLength + 2 * crypto_sign_SECRETKEYBYTES + 1;

std::string hex(const unsigned char* bytes, size_t size) {
    // sodium_bin2hex also writes a terminating zero, so 32 bytes need room for 65 characters; the
    // zero is then dropped, leaving 64.
    std::string text(2 * size + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

bool readKeyFile(const std::string& path, std::string& secret, std::string& error) {
    // A symbolic link is refused, and O_NONBLOCK keeps a pipe under this name from blocking the
    // open before fstat can rule it out.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // One byte more than a valid file, so that a longer one reads as 152 bytes and fails the
    // length test instead of passing cut short.
    char text[kFileLength + 1];
    // Stays -1 for anything but a regular file; the length test then fails first and the unfilled
    // text is not looked at.
    ssize_t n = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & 077) != 0) {
            // Another user could have read it; it stays the player's, and private from now on.
            fchmod(fd, 0600);
        }
        n = read(fd, text, sizeof text);
    }
    close(fd);
    unsigned char key[crypto_sign_SECRETKEYBYTES];
    size_t length = 0;
    if (n != static_cast<ssize_t>(kFileLength) || std::memcmp(text, kHeader, kHeaderLength) != 0 ||
        text[kFileLength - 1] != '\n' ||
        sodium_hex2bin(key, sizeof key, text + kHeaderLength, 2 * sizeof key, nullptr, &length, nullptr) !=
            0 ||
        length != sizeof key) {
        error = path + ": not a player key file; it is left as it is and runs are not uploaded";
        return false;
    }
    secret.assign(reinterpret_cast<const char*>(key), sizeof key);
    sodium_memzero(key, sizeof key);
    return true;
}

bool writeKeyFile(const std::string& path, const std::string& secret, std::string& error) {
    const std::string temporary = path + ".tmp";
    // A leftover from an interrupted write would make the O_EXCL open fail.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const std::string text =
        kHeader + hex(reinterpret_cast<const unsigned char*>(secret.data()), secret.size()) + "\n";
    // The data is synced before link gives it its final name, so a partly written key does not
    // appear there. Unlike rename, link fails when the name exists.
    const bool written =
        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    // A key made at the same moment by another process is kept: the first one is the player's.
    if (!written || link(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    unlink(temporary.c_str());
    return true;
}

std::string signHex(const std::string& secretKey, const std::string& message) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), reinterpret_cast<const unsigned char*>(secretKey.data()));
    return hex(signature, sizeof signature);
}

} // namespace

bool PlayerIdentity::loadOrCreate(const std::string& dir, std::string& error) {
    if (sodium_init() < 0) {
        error = "the signing library cannot start";
        return false;
    }
    const std::string path = dir + kFileName;
    std::string secret;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(publicKey, secretKey);
        secret.assign(reinterpret_cast<const char*>(secretKey), sizeof secretKey);
        sodium_memzero(secretKey, sizeof secretKey);
        if (!writeKeyFile(path, secret, error)) {
            std::string ignored;
            // Lost a race with another process: its key is the one on disk.
            if (!readKeyFile(path, secret, ignored)) {
                return false;
            }
        }
    } else if (!readKeyFile(path, secret, error)) {
        return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // The file stores the secret key only. Deriving the public one here also keeps the pair
    // matched after a lost race, when the secret is not the one generated above.
    crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char*>(secret.data()));
    m_secretKey = std::move(secret);
    m_publicKeyHex = hex(publicKey, sizeof publicKey);
    return true;
}

std::string PlayerIdentity::submissionBody(const std::string& name, const std::string& recording) const {
    // The signed message and the body take the same name and recording; changing either in just
    // one place would break the match.
    return runJson(recording, m_publicKeyHex, name, signHex(m_secretKey, runMessage(name, recording)));
}

std::string PlayerIdentity::nameClaimBody(const std::string& name, int64_t time) const {
    return nameJson(m_publicKeyHex, name, time, signHex(m_secretKey, nameMessage(name, time)));
}
