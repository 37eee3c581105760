#pragma once

#include "engine/base/Value.h"

#include <string>
#include <vector>

namespace rr {

// Finds and reads the game's files and writes its saved ones. Main thread only.
//
// Lookup of a relative name: each search path in order (relative to the resource root unless absolute),
// then the resource root itself. An absolute name that exists is used as it is.
class FileUtils {
public:
    static FileUtils* getInstance();

    FileUtils() = default;

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return m_resourceRoot; }
    // Replaces the whole list.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    // Changes whenever the resource root or the search paths do, so a cache of resolved names knows when
    // to forget them.
    unsigned getLookupGeneration() const { return m_lookupGeneration; }

    // The resolved path of a regular file, or "" when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    // True when the name or path resolves to a regular file.
    bool isFileExist(const std::string& path) const;

    // Whole-file reads stop here: no file the game reads comes near it, and a bigger one is refused.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Whole-file reads of a name or a path; empty (with a log line) when the file is missing, unreadable or
    // larger than kMaxFileBytes.
    std::string getStringFromFile(const std::string& path) const;
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;
    // A property list (XML or binary) whose root is a dictionary; an empty map and a log line naming the
    // file when it is missing, broken or not a dictionary.
    ValueMap getValueMapFromFile(const std::string& path) const;

    // Where saved files live; always ends with '/' and exists once this returns (created with parents).
    // The set directory, else $XDG_DATA_HOME/NAME/, else ~/.local/share/NAME/, NAME being the product's.
    std::string getWritablePath() const;
    // An empty dir returns to the default rule.
    void setWritablePath(const std::string& dir);
    // The product name the default writable directory is named after (the runner sets the
    // application's; "app" until then).
    void setProductName(const std::string& name) { m_productName = name; }

    // Atomic replacement: the data goes to a temporary file beside the target, is flushed to disk and
    // renamed over it, so a failure leaves any earlier copy whole. False (with a log line) on failure.
    // A relative path is taken relative to the writable path.
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool removeFile(const std::string& path) const;

private:
    std::string resolveForRead(const std::string& path) const;
    std::string resolveForWrite(const std::string& path) const;
    bool writeBytes(const char* bytes, size_t size, const std::string& path) const;

    std::string m_resourceRoot;
    std::vector<std::string> m_searchPaths;
    unsigned m_lookupGeneration = 0;
    std::string m_writablePath;
    std::string m_productName = "app";
};

} // namespace rr
