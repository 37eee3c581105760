#pragma once

#include <cstdint>
#include <string>

// A submission's signature: Ed25519 (libsodium), detached, over "ridgerun run 1\n", the player's name,
// "\n" and the recording's bytes, so neither the name nor the run can be changed under another's key.
namespace RunSignature {

std::string signedMessage(const std::string& name, const std::string& recording);
// The signature with `secretKey` (crypto_sign_SECRETKEYBYTES), 128 hex digits.
std::string signHex(const unsigned char* secretKey, const std::string& name, const std::string& recording);
// `keyHex` 64 hex digits, `signatureHex` 128.
bool verify(const std::string& keyHex, const std::string& name, const std::string& recording,
            const std::string& signatureHex);
// A name claim's signature: over "ridgerun name 1\n", the name, "\n" and the claim's time (Unix seconds,
// decimal), so an old claim cannot be sent again later.
std::string nameClaimMessage(const std::string& name, int64_t time);
std::string signNameHex(const unsigned char* secretKey, const std::string& name, int64_t time);
bool verifyName(const std::string& keyHex, const std::string& name, int64_t time,
                const std::string& signatureHex);
std::string sha256Hex(const std::string& bytes);

} // namespace RunSignature
