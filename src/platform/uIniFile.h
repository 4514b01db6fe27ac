#pragma once
// Ini files with Windows semantics: section and key names compare without regard to case,
// lines end in CR LF, values are trimmed on read, a write changes only its own line and
// reaches the disk at once. Reading a missing file, section or key gives the default.
#include "uText.h"  // IniStrToInt and IniStrToUInt64: the integer rules of ReadInteger

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // An integer: non-zero is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // A decimal number with "." as the separator, whatever the locale.
    double ReadFloat(const std::string& section, const std::string& key,
                     double defaultValue) const;

    // Each write reads the file, changes one line and writes it back (not when the line
    // already holds that value); throws Exception when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteFloat(const std::string& section, const std::string& key, double value);

    // True when the section holds at least one key; a bare "[name]" line does not count.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names
    // "key=value" lines of the section, values as written.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

private:
    std::string FFileName;
};

} // namespace kep
