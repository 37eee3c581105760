/*
 * Implements a tagged value that converts to whatever type the caller asks for: each conversion
 * switches on the type tag and reads the one member that belongs to it, falling back to zero,
 * false or empty text. Integers go through asInt64 and decimals through asDouble, with asInt and
 * asFloat narrowing their results. Vectors and maps sit in shared immutable storage, so copying a
 * Value copies a pointer to them and not their contents.
 */
#include "engine/base/Value.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace rr {

Value::Value(ValueVector v)
    : m_type(Type::Vector), m_vector(std::make_shared<const ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : m_type(Type::Map), m_map(std::make_shared<const ValueMap>(std::move(v))) {}

namespace {

// A cast of a double outside the range of long long (or of NaN) is undefined; damaged files hold such
// numbers, so they saturate and NaN reads as 0.
long long saturatedInteger(double value) {
    if (!(value == value)) {
        return 0;
    }
    // 2^63 is exact as a double; every double below it converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) {
        return LLONG_MAX;
    }
    // -2^63 itself is LLONG_MIN and converts exactly, hence < here where the upper bound needs >=.
    if (value < -kLimit) {
        return LLONG_MIN;
    }
    return static_cast<long long>(value);
}

} // namespace

long long parseLeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Saturate instead of overflowing, so damaged text can never be undefined behaviour.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Tests before multiplying, since value * 10 + digit could overflow. At 922337203685477580
        // a next digit of 7 passes and gives LLONG_MAX; an 8 stops here, which for a negative
        // number is exactly LLONG_MIN.
        if (value > (LLONG_MAX - digit) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

long long Value::asInt64() const {
    switch (m_type) {
    case Type::Integer:
        return m_int;
    case Type::Float:
        return saturatedInteger(m_double);
    case Type::Boolean:
        return m_bool ? 1 : 0;
    case Type::String:
        return parseLeadingInteger(m_string);
    default:
        return 0;
    }
}

int Value::asInt() const {
    long long v = asInt64();
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::Integer:
        return static_cast<double>(m_int);
    case Type::Float:
        return m_double;
    case Type::Boolean:
        return m_bool ? 1.0 : 0.0;
    case Type::String:
        // Unlike asInt64 this reads fractions and exponents: "1e3" gives 1000 here and 1 there.
        return std::strtod(m_string.c_str(), nullptr);
    default:
        return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (m_type) {
    case Type::Integer:
        return m_int != 0;
    case Type::Float:
        return m_double != 0.0;
    case Type::Boolean:
        return m_bool;
    case Type::String:
        // An exact comparison with two spellings, so "0.0" and "False" count as true.
        return !m_string.empty() && m_string != "0" && m_string != "false";
    default:
        return false;
    }
}

std::string Value::asString() const {
    switch (m_type) {
    case Type::Integer:
        return std::to_string(m_int);
    case Type::Float: {
        char buffer[64];
        // %g keeps six significant digits: 1234567.0 becomes 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", m_double);
        return buffer;
    }
    case Type::Boolean:
        return m_bool ? "true" : "false";
    case Type::String:
        return m_string;
    default:
        return {};
    }
}

const ValueVector& Value::asValueVector() const {
    // A static, so the returned reference stays valid after the call; a reference into m_vector
    // lasts only while some Value shares that vector.
    static const ValueVector empty;
    return m_vector ? *m_vector : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return m_map ? *m_map : empty;
}

bool Value::operator==(const Value& other) const {
    // Types are not converted, so Integer 1 differs from Float 1.0.
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
    case Type::None:
        return true;
    case Type::Integer:
        return m_int == other.m_int;
    case Type::Float:
        return m_double == other.m_double;
    case Type::Boolean:
        return m_bool == other.m_bool;
    case Type::String:
        return m_string == other.m_string;
    case Type::Vector:
        return asValueVector() == other.asValueVector();
    case Type::Map:
        return asValueMap() == other.asValueMap();
    }
    return false;
}

} // namespace rr
