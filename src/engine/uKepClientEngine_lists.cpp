// The ignore and buddy lists: per user name, in kep.ini and buddies.ini of the store folder.
#include "engine/uKepClientEngine.h"

#include "engine/uTextWords.h"
#include "platform/uIniFile.h"
#include "storage/uUserProfile.h"

#include <algorithm>

namespace kep {

namespace {

constexpr const char* kSection = "MAIN";
constexpr const char* kIgnoreFile = kSettingsFileName;
constexpr const char* kIgnoreKey = "ignoredusers_";
constexpr const char* kBuddyFile = "buddies.ini";
constexpr const char* kBuddyKey = "buddies_";

std::string Join(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += list[i];
    }
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Normal(const std::string& name) { return LowerAscii(TrimBlanks(name)); }

std::string Answer(const char* pattern, const std::string& name) {
    std::string out(pattern);
    out.replace(out.find("%s"), 2, name);
    return out;
}

} // namespace

std::string TKepClient::ListFileName(const char* file) const {
    return FProfile ? FProfile->StoreFolder + file : std::string();
}

std::vector<std::string> TKepClient::SplitNameList(const std::string& value) {
    std::vector<std::string> names;
    std::string rest = value;
    while (!rest.empty()) {
        // A piece of blanks names nobody; it is dropped rather than kept as an empty entry.
        std::string name = Normal(ExtractWord(rest, ","));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

bool TKepClient::NameGuardStops(const std::string& userName) const {
    return !FProfile || userName == "none" || userName.starts_with("<");
}

void TKepClient::LoadIgnoreList() {
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    FIgnoreList = SplitNameList(
        TIniFile(ListFileName(kIgnoreFile)).ReadString(kSection, kIgnoreKey + user, ""));
}

void TKepClient::SaveIgnoreList() {
    if (FUserInfo.AccountType == kAccountGuest) return;
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    TIniFile(ListFileName(kIgnoreFile)).WriteString(kSection, kIgnoreKey + user, Join(FIgnoreList));
}

void TKepClient::LoadBuddyList(const std::string& userName) {
    const std::string user = userName.empty() ? FUserInfo.UserName : userName;
    if (NameGuardStops(user)) return;
    FBuddyList = SplitNameList(
        TIniFile(ListFileName(kBuddyFile)).ReadString(kSection, kBuddyKey + user, ""));
}

void TKepClient::SaveBuddyList() {
    // Type 4 is no account type of ours, but is never to be written either.
    if (FUserInfo.AccountType == kAccountGuest || FUserInfo.AccountType == 4) return;
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    TIniFile(ListFileName(kBuddyFile)).WriteString(kSection, kBuddyKey + user, Join(FBuddyList));
}

bool TKepClient::AddIgnore(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    if (Contains(FIgnoreList, n)) {
        answer = Answer("User %s already ignored.", n);
        return false;
    }
    FIgnoreList.push_back(n);
    answer = Answer("User %s is ignored.", n);
    return true;
}

bool TKepClient::RemoveIgnore(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    auto it = std::find(FIgnoreList.begin(), FIgnoreList.end(), n);
    if (it == FIgnoreList.end()) {
        answer = Answer("User %s not found in ignored list.", n);
        return false;
    }
    FIgnoreList.erase(it);
    answer = Answer("User %s is ignored off.", n);
    return true;
}

bool TKepClient::IsIgnored(const std::string& name) const { return Contains(FIgnoreList, Normal(name)); }

bool TKepClient::AddBuddy(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    if (Contains(FBuddyList, n)) {
        answer = Answer("User %s is already in buddys list.", n);
        return false;
    }
    FBuddyList.push_back(n);
    SaveBuddyList();
    answer = Answer("User %s successfully added to your buddys list.", n);
    return true;
}

bool TKepClient::RemoveBuddy(const std::string& name, std::string& answer) {
    const std::string n = Normal(name);
    auto it = std::find(FBuddyList.begin(), FBuddyList.end(), n);
    if (it == FBuddyList.end()) {
        answer = Answer("User %s not found in your buddys list.", n);
        return false;
    }
    FBuddyList.erase(it);
    SaveBuddyList();
    answer = Answer("User %s removed from your buddys list.", n);
    return true;
}

bool TKepClient::IsBuddy(const std::string& name) const { return Contains(FBuddyList, Normal(name)); }

} // namespace kep
