// The ignore and buddy lists: per user name, in kep.ini and buddies.ini of the store folder.
#include "engine/uKepClientEngine.h"

#include "storage/uUserProfile.h"

namespace kep {

// The four texts are, in order, for a name already listed, a name added, a name not found and a
// name removed; %s stands for the name.
TKepNameList TKepClient::NewIgnoreList() {
    return TKepNameList(kSettingsFileName, "ignoredusers_",
                        {"User %s already ignored.", "User %s is ignored.",
                         "User %s not found in ignored list.", "User %s is ignored off."});
}

TKepNameList TKepClient::NewBuddyList() {
    return TKepNameList(
        "buddies.ini", "buddies_",
        {"User %s is already in buddys list.", "User %s successfully added to your buddys list.",
         "User %s not found in your buddys list.", "User %s removed from your buddys list."});
}

// The folder and the file name are joined as they are, so StoreFolder must end with its separator.
// The callers here run NameGuardStops first, which rules out the missing profile.
std::string TKepClient::ListFileName(const char* file) const {
    return FProfile ? FProfile->StoreFolder + file : std::string();
}

// Stops loading and saving when there is no profile to give a folder, or when the name is "none"
// or a placeholder in angle brackets, not a real user.
bool TKepClient::NameGuardStops(const std::string& userName) const {
    return !FProfile || userName == "none" || userName.starts_with("<");
}

// The list is chosen by the name in FUserInfo, so this has to run after the logon reply has filled
// it; Logon calls it behind its wait.
void TKepClient::LoadIgnoreList() {
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    FIgnore.Load(ListFileName(FIgnore.FileName()), user);
}

void TKepClient::SaveIgnoreList() {
    if (FUserInfo.AccountType == kAccountGuest) return;
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    FIgnore.Save(ListFileName(FIgnore.FileName()), user);
}

// Keeps a failed save from breaking off a logon or logout, which both call this on their way.
void TKepClient::SaveIgnoreListOrReport() {
    try {
        SaveIgnoreList();
        // Forgetting the last failure after a good save means the same error will be reported
        // again if it comes back later.
        FListSaveError.clear();
    } catch (const std::exception& e) {
        const std::string text = std::string("The ignore list could not be saved: ") + e.what();
        // A disconnect saves twice (again when the connection reports its close): once is told.
        if (text == FListSaveError) return;
        FListSaveError = text;
        AddErrorLine(text);
        ParserLine(mkError, "[E] " + text);
    }
}

// An empty argument means the user's own list. A given name affects loading only: SaveBuddyList
// writes under the name in FUserInfo.
void TKepClient::LoadBuddyList(const std::string& userName) {
    const std::string user = userName.empty() ? FUserInfo.UserName : userName;
    if (NameGuardStops(user)) return;
    FBuddies.Load(ListFileName(FBuddies.FileName()), user);
}

void TKepClient::SaveBuddyList() {
    // Type 4 is no account type of ours, but is never to be written either.
    if (FUserInfo.AccountType == kAccountGuest || FUserInfo.AccountType == 4) return;
    const std::string& user = FUserInfo.UserName;
    if (NameGuardStops(user)) return;
    FBuddies.Save(ListFileName(FBuddies.FileName()), user);
}

bool TKepClient::AddIgnore(const std::string& name, std::string& answer) {
    return FIgnore.Add(name, answer);
}

bool TKepClient::RemoveIgnore(const std::string& name, std::string& answer) {
    return FIgnore.Remove(name, answer);
}

bool TKepClient::IsIgnored(const std::string& name) const { return FIgnore.Contains(name); }

// The buddy list is written at once on every change.
bool TKepClient::AddBuddy(const std::string& name, std::string& answer) {
    // When nothing was added there is nothing to write. If the save throws, the name is already in
    // the list in memory, and a typed command shows the error in place of the answer.
    if (!FBuddies.Add(name, answer)) return false;
    SaveBuddyList();
    return true;
}

bool TKepClient::RemoveBuddy(const std::string& name, std::string& answer) {
    if (!FBuddies.Remove(name, answer)) return false;
    SaveBuddyList();
    return true;
}

bool TKepClient::IsBuddy(const std::string& name) const { return FBuddies.Contains(name); }

}  // namespace kep
