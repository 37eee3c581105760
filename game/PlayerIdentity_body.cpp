/*
 * Builds the two texts the player's key signs and the two JSON bodies that carry the resulting
 * signatures. A run is signed over its raw recording, while its body carries the same bytes as
 * base64, so a reader has to decode the recording before it can check the signature. The functions
 * keep no state and touch no file or key, which leaves loading and signing to the callers.
 */
#include "game/PlayerIdentity.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

std::string PlayerIdentity::runMessage(const std::string& name, const std::string& recording) {
    return "ridgerun run 1\n" + name + "\n" + recording;
}

std::string PlayerIdentity::nameMessage(const std::string& name, int64_t time) {
    return "ridgerun name 1\n" + name + "\n" + std::to_string(time);
}

std::string PlayerIdentity::runJson(const std::string& recording, const std::string& keyHex,
                                    const std::string& name, const std::string& signatureHex) {
    // A recording can hold arbitrary bytes, which a JSON string cannot, so it travels encoded.
    const std::string encoded = base64(recording);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("recording");
    out.String(encoded.data(), static_cast<rapidjson::SizeType>(encoded.size()));
    out.Key("key");
    out.String(keyHex.c_str());
    out.Key("name");
    out.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    out.Key("signature");
    out.String(signatureHex.c_str());
    out.EndObject();
    return buffer.GetString();
}

std::string PlayerIdentity::nameJson(const std::string& keyHex, const std::string& name, int64_t time,
                                     const std::string& signatureHex) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("key");
    out.String(keyHex.c_str());
    out.Key("name");
    out.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    out.Key("time");
    // Written as a JSON number; nameMessage spells the same value in decimal, so both must be
    // given the same `time` or the signature will not match the body.
    out.Int64(time);
    out.Key("signature");
    out.String(signatureHex.c_str());
    out.EndObject();
    return buffer.GetString();
}

// Standard base64 with padding, as the board decodes it.
std::string PlayerIdentity::base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Going through unsigned char matters: where char is signed, a byte from 0x80 up would
        // otherwise sign-extend and spill ones over the rest of the group.
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1) {
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        // The single byte 0x4D makes the group 0x4D0000: its top six bits are 19 (T), the next six
        // 16 (Q), and the two positions without a byte become =, giving "TQ==".
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}
