#pragma once
// A stored list of user names (the ignore list, the buddy list): names trimmed and in ASCII
// lower case, each once, kept per user as one comma-separated value "<prefix><user>" in
// section MAIN of an ini file in the store folder. The answers of Add and Remove carry the
// list's own texts, each with one "%s" for the name.
#include <string>
#include <vector>

namespace kep {

struct TKepNameListTexts {
    const char* AlreadyListed;
    const char* Added;
    const char* NotListed;
    const char* Removed;
};

class TKepNameList {
public:
    TKepNameList(const char* fileName, const char* keyPrefix, TKepNameListTexts texts)
        : FFileName(fileName), FKeyPrefix(keyPrefix), FTexts(texts) {}

    const std::vector<std::string>& Names() const { return FNames; }
    const char* FileName() const { return FFileName; }

    // The list of user from the file at path; a missing file or key is the empty list.
    void Load(const std::string& path, const std::string& user);
    void Save(const std::string& path, const std::string& user) const;

    bool Add(const std::string& name, std::string& answer);
    bool Remove(const std::string& name, std::string& answer);
    bool Contains(const std::string& name) const;

    // The stored form of a name: trimmed of blanks and control characters, ASCII lower case.
    static std::string Normal(const std::string& name);
    // A stored value: pieces between commas, normalised; a piece of blanks names nobody.
    static std::vector<std::string> Split(const std::string& value);

private:
    const char* FFileName;
    const char* FKeyPrefix;
    TKepNameListTexts FTexts;
    std::vector<std::string> FNames;
};

}  // namespace kep
