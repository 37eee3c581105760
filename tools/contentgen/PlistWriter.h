#pragma once

#include <string>

namespace contentgen {

// Writes an XML property list as text, one element per line, indented by nesting.
class PlistWriter {
public:
    PlistWriter();

    void beginDict();
    void endDict();
    void beginArray();
    void endArray();
    void key(const std::string& k);
    void string(const std::string& s);
    void integer(long long v);
    void real(double v);
    void boolean(bool v);

    // Closes the document and returns its text.
    std::string finish();

private:
    void line(const std::string& text);

    std::string m_text;
    int m_depth = 0;
};

// "%.6g"-style shortest text of a number, the same on every machine.
std::string formatNumber(double v);

bool writeTextFile(const std::string& path, const std::string& text);

} // namespace contentgen
