#include "board/RunSignature.h"

#include <sodium.h>

namespace RunSignature {

std::string signedMessage(const std::string& name, const std::string& recording) {
    return "ridgerun run 1\n" + name + "\n" + recording;
}

namespace {

std::string signMessageHex(const unsigned char* secretKey, const std::string& message) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secretKey);
    char hex[2 * sizeof signature + 1];
    sodium_bin2hex(hex, sizeof hex, signature, sizeof signature);
    return hex;
}

bool verifyMessage(const std::string& keyHex, const std::string& message, const std::string& signatureHex) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    unsigned char signature[crypto_sign_BYTES];
    size_t keyLength = 0, signatureLength = 0;
    if (keyHex.size() != 2 * sizeof key || signatureHex.size() != 2 * sizeof signature ||
        sodium_hex2bin(key, sizeof key, keyHex.data(), keyHex.size(), nullptr, &keyLength, nullptr) != 0 ||
        sodium_hex2bin(signature, sizeof signature, signatureHex.data(), signatureHex.size(), nullptr,
                       &signatureLength, nullptr) != 0 ||
        keyLength != sizeof key || signatureLength != sizeof signature) {
        return false;
    }
    return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key) == 0;
}

} // namespace

std::string signHex(const unsigned char* secretKey, const std::string& name, const std::string& recording) {
    return signMessageHex(secretKey, signedMessage(name, recording));
}

bool verify(const std::string& keyHex, const std::string& name, const std::string& recording,
            const std::string& signatureHex) {
    return verifyMessage(keyHex, signedMessage(name, recording), signatureHex);
}

std::string nameClaimMessage(const std::string& name, int64_t time) {
    return "ridgerun name 1\n" + name + "\n" + std::to_string(time);
}

std::string signNameHex(const unsigned char* secretKey, const std::string& name, int64_t time) {
    return signMessageHex(secretKey, nameClaimMessage(name, time));
}

bool verifyName(const std::string& keyHex, const std::string& name, int64_t time,
                const std::string& signatureHex) {
    return verifyMessage(keyHex, nameClaimMessage(name, time), signatureHex);
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace RunSignature
