#pragma once
// Ini files with Windows semantics: section and key names compare without regard to case,
// lines end in CR LF, values are trimmed on read, a write changes only its own line and
// reaches the disk at once, or, between BeginUpdate and EndUpdate, with the others of the
// batch in one write. Reading a missing file, section or key gives the default.
#include "uText.h"  // IniStrToInt and IniStrToUInt64: the integer rules of ReadInteger

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kep {

namespace ini_detail {
struct TIniText;
}  // namespace ini_detail

// The file as it stood when read, parsed once: for a run of reads, each of which would
// otherwise read and parse the whole file again.
class TIniSnapshot {
public:
    explicit TIniSnapshot(std::shared_ptr<const ini_detail::TIniText> text, int readError = 0)
        : FText(std::move(text)), FReadError(readError) {}

    // Why an existing file read as empty (an errno value: unreadable, a folder); 0 when it
    // was read or is missing.
    int ReadError() const { return FReadError; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // An integer: non-zero is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // A decimal number with "." as the separator, whatever the locale.
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

    // True when the section holds at least one key; a bare "[name]" line does not count.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names
    // "key=value" lines of the section, values as written.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;

private:
    std::shared_ptr<const ini_detail::TIniText> FText;
    int FReadError = 0;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

    const std::string& FileName() const { return FFileName; }

    // Each read below reads the file anew, as a snapshot (see there); for many reads take
    // one Snapshot.
    TIniSnapshot Snapshot() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const {
        return Snapshot().ReadString(section, key, defaultValue);
    }
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
        return Snapshot().ReadInteger(section, key, defaultValue);
    }
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
        return Snapshot().ReadBool(section, key, defaultValue);
    }
    double ReadFloat(const std::string& section, const std::string& key,
                     double defaultValue) const {
        return Snapshot().ReadFloat(section, key, defaultValue);
    }

    // Each write reads the file, changes one line and writes it back; throws Exception
    // when the file cannot be written. Inside an update the write is only noted.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteFloat(const std::string& section, const std::string& key, double value);

    bool SectionExists(const std::string& section) const {
        return Snapshot().SectionExists(section);
    }
    bool ValueExists(const std::string& section, const std::string& key) const {
        return Snapshot().ValueExists(section, key);
    }
    std::vector<std::string> ReadSections() const { return Snapshot().ReadSections(); }
    std::vector<std::string> ReadSection(const std::string& section) const {
        return Snapshot().ReadSection(section);
    }
    std::vector<std::string> ReadSectionValues(const std::string& section) const {
        return Snapshot().ReadSectionValues(section);
    }
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Writes between BeginUpdate and the matching EndUpdate are kept in memory, and the
    // outermost EndUpdate reads the file once, applies them all and writes it once
    // (throwing Exception as a single write would). Reads and deletions inside an update
    // see the writes noted so far; a deletion writes them with it.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateDepth > 0; }

private:
    struct TPendingWrite {
        std::string Section;
        std::string Key;
        std::string Value;
    };
    // The file as it stands, with the writes noted so far applied.
    ini_detail::TIniText Text(bool forWrite, int* readError = nullptr) const;
    // Writes the text when writes were noted or changed is set, and forgets the notes.
    void Store(const ini_detail::TIniText& text, bool changed);

    std::string FFileName;
    int FUpdateDepth = 0;
    std::vector<TPendingWrite> FPending;  // in the order first written
    std::unordered_map<std::string, std::size_t> FPendingIndex;  // folded section, key
};

// One batch of writes for a scope: Commit writes them (and throws when it cannot); leaving
// the scope by an exception writes what was noted if it can, as single writes would have.
class TIniUpdate {
public:
    explicit TIniUpdate(TIniFile& ini) : FIni(ini) { FIni.BeginUpdate(); }
    ~TIniUpdate();
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;
    void Commit();

private:
    TIniFile& FIni;
    bool FDone = false;
};

}  // namespace kep
