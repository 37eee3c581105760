#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rr {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A variant value: integer, float, bool, text, or (for property lists) a vector or a map of values.
// Conversions never fail: asInt reads leading decimal digits like atoi and gives 0 for anything else.
class Value {
public:
    enum class Type { None, Integer, Float, Boolean, String, Vector, Map };

    Value() = default;
    Value(int v) : m_type(Type::Integer), m_int(v) {}
    Value(long long v) : m_type(Type::Integer), m_int(v) {}
    Value(float v) : m_type(Type::Float), m_double(v) {}
    Value(double v) : m_type(Type::Float), m_double(v) {}
    Value(bool v) : m_type(Type::Boolean), m_bool(v) {}
    Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
    Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::None; }

    int asInt() const;
    long long asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Empty containers for values of another type, so lookups chain safely.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& other) const;

private:
    Type m_type = Type::None;
    long long m_int = 0;
    double m_double = 0;
    bool m_bool = false;
    std::string m_string;
    std::shared_ptr<const ValueVector> m_vector;
    std::shared_ptr<const ValueMap> m_map;
};

// The C library's decimal reading: optional spaces, an optional sign, then digits; 0 when none.
long long parseLeadingInteger(const std::string& text);

} // namespace rr
