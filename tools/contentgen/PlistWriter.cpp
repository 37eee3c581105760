/*
 * Builds an XML property list in memory, one line per tag or value, indented by nesting depth. The
 * caller supplies the structure: begin and end calls must pair up, and inside a dict a key comes
 * before its value. finish() closes the document, and writeTextFile() can store the text.
 */
#include "PlistWriter.h"

#include "tools/common/XmlEscape.h"

#include <cstdio>
#include <fstream>

namespace contentgen {

PlistWriter::PlistWriter() {
    m_text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n";
}

// The depth must not be negative here, since it is cast to an unsigned count.
void PlistWriter::line(const std::string& text) {
    m_text.append(static_cast<size_t>(m_depth) * 2, ' ');
    m_text += text;
    m_text += '\n';
}

void PlistWriter::beginDict() {
    line("<dict>");
    ++m_depth;
}

void PlistWriter::endDict() {
    // Lowered before writing, so the closing tag lines up with its opening tag.
    --m_depth;
    line("</dict>");
}

void PlistWriter::beginArray() {
    line("<array>");
    ++m_depth;
}

void PlistWriter::endArray() {
    --m_depth;
    line("</array>");
}

void PlistWriter::key(const std::string& k) {
    line("<key>" + tools::escapeXml(k) + "</key>");
}
void PlistWriter::string(const std::string& s) {
    line("<string>" + tools::escapeXml(s) + "</string>");
}
void PlistWriter::integer(long long v) {
    line("<integer>" + std::to_string(v) + "</integer>");
}
void PlistWriter::real(double v) {
    line("<real>" + formatNumber(v) + "</real>");
}
void PlistWriter::boolean(bool v) {
    line(v ? "<true/>" : "<false/>");
}

// Adds the closing tag on each call, so call it once, after the last container has ended.
std::string PlistWriter::finish() {
    m_text += "</plist>\n";
    return m_text;
}

// Gives up to ten significant digits without trailing zeros: 3.0 becomes 3, one third
// 0.3333333333.
std::string formatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as they are on any platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace contentgen
