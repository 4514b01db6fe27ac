/*
 * Holds one user's names in memory and converts them to and from a comma-separated ini value.
 * Names pass through Normal on the way in and on lookup, so plain string equality finds them
 * whatever the case typed. Add and Remove change memory alone; Save has to follow for a change to
 * last.
 */
#include "engine/uKepNameList.h"

#include "engine/uTextWords.h"
#include "platform/uIniFile.h"

#include <algorithm>

namespace kep {

namespace {

constexpr const char* kSection = "MAIN";

std::string Join(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += list[i];
    }
    return out;
}

// The pattern must contain "%s": without it find returns npos and replace throws.
std::string Answer(const char* pattern, const std::string& name) {
    std::string out(pattern);
    out.replace(out.find("%s"), 2, name);
    return out;
}

}  // namespace

std::string TKepNameList::Normal(const std::string& name) { return LowerAscii(TrimControls(name)); }

std::vector<std::string> TKepNameList::Split(const std::string& value) {
    std::vector<std::string> names;
    std::string rest = value;
    // ExtractWord shortens rest as it takes each piece, which ends the loop. " Ann,,BOB" gives
    // "ann" and "bob".
    while (!rest.empty()) {
        std::string name = Normal(ExtractWord(rest, ","));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

void TKepNameList::Load(const std::string& path, const std::string& user) {
    // Replaces the names held before, so nothing of a previously loaded user remains.
    FNames = Split(TIniFile(path).ReadString(kSection, FKeyPrefix + user, ""));
}

void TKepNameList::Save(const std::string& path, const std::string& user) const {
    TIniFile(path).WriteString(kSection, FKeyPrefix + user, Join(FNames));
}

bool TKepNameList::Add(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    if (Contains(n)) {
        // The answer shows the normalised name: adding " Ann " to a list holding "ann" reports
        // "ann".
        answer = Answer(FTexts.AlreadyListed, n);
        return false;
    }
    FNames.push_back(n);
    answer = Answer(FTexts.Added, n);
    return true;
}

bool TKepNameList::Remove(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    const auto it = std::find(FNames.begin(), FNames.end(), n);
    if (it == FNames.end()) {
        answer = Answer(FTexts.NotListed, n);
        return false;
    }
    FNames.erase(it);
    answer = Answer(FTexts.Removed, n);
    return true;
}

bool TKepNameList::Contains(const std::string& name) const {
    const std::string n = Normal(name);
    return std::find(FNames.begin(), FNames.end(), n) != FNames.end();
}

}  // namespace kep
