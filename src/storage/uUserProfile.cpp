// The store's files: locating the store folder, reading and writing kep.ini, the default
// file, the skin colour file and the change of folder.
#include "uUserProfile.h"
#include "uUserProfile_settings.h"

#include "platform/uException.h"
#include "platform/uFiles.h"
#include "platform/uIniFile.h"
#include "platform/uRegistry.h"
#include "platform/uText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace kep {

namespace {

constexpr const char* kConfigKey = "\\Software\\Kep\\config";
constexpr const char* kStoreFolderValue = "StoreFolder";
constexpr const char* kLineBreak = "\r\n";

struct TSkinColour {
    const char* Key;
    const char* Default;
    TColor TUserProfile::*Field;
};

const TSkinColour kSkinColours[] = {
    {"panel", "#D4D2D1", &TUserProfile::PanelColor},
    {"dkpanel", "#B7B9BC", &TUserProfile::DkPanelColor},
    {"content", "#EEEDED", &TUserProfile::ContentColor},
    {"text", "#000000", &TUserProfile::TextColor},
    {"text2", "#6E6E6E", &TUserProfile::Text2Color},
    {"winner", "#FFFFDD", &TUserProfile::WinnerColor},
};

// One section indexed once for the lookups of a load.
class TSection {
public:
    TSection(const TIniSnapshot& ini, const char* section) {
        for (const std::string& line : ini.ReadSectionValues(section)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            FPairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
            FIndex.emplace(LowerAscii(FPairs.back().first), FPairs.size() - 1);
        }
    }

    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return FPairs; }

    bool Exists(const std::string& key) const { return FIndex.count(LowerAscii(key)) != 0; }

    std::string String(const std::string& key, const std::string& defaultValue) const {
        const auto it = FIndex.find(LowerAscii(key));
        return it == FIndex.end() ? defaultValue : FPairs[it->second].second;
    }

    int Integer(const std::string& key, int defaultValue) const {
        return IniStrToInt(String(key, std::string())).value_or(defaultValue);
    }

    bool Bool(const std::string& key, bool defaultValue) const {
        return Integer(key, defaultValue ? 1 : 0) != 0;
    }

    // An integer within [low, high]; anything else is the default.
    int Ranged(const std::string& key, int defaultValue, int low, int high) const {
        const int value = Integer(key, defaultValue);
        return value < low || value > high ? defaultValue : value;
    }

    TColor Colour(const std::string& key, TColor defaultValue) const {
        const int value = Integer(key, -1);
        return value < 0 || value > 0xFFFFFF ? defaultValue : static_cast<TColor>(value);
    }

private:
    std::vector<std::pair<std::string, std::string>> FPairs;  // file order, first of each key
    std::unordered_map<std::string, std::size_t> FIndex;
};

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The store folder can change under a save: a path would outlive it, so only a name is taken.
void RequireFileName(const std::string& fileName) {
    if (!TUserProfile::IsPlainFileName(fileName))
        throw Exception("The settings store takes a file name inside its folder, not \"" +
                        fileName + "\"");
}

void ReadFont(const TSection& fonts, const std::string& prefix, TFont& font) {
    const TFont defaults;
    font.Name = fonts.String(prefix + "_name", defaults.Name);
    if (font.Name.empty()) font.Name = defaults.Name;  // no font is nameless
    font.Size = fonts.Ranged(prefix + "_size", defaults.Size, kMinFontSize, kMaxFontSize);
    font.Color = fonts.Colour(prefix + "_color", defaults.Color);
    font.Style = TUserProfile::TextToStyle(fonts.String(prefix + "_style", std::string()));
}

void WriteFont(TIniFile& ini, const std::string& prefix, const TFont& font) {
    ini.WriteString("FONTS", prefix + "_name", font.Name);
    ini.WriteInteger("FONTS", prefix + "_size", font.Size);
    ini.WriteString("FONTS", prefix + "_color", std::to_string(font.Color));
    ini.WriteString("FONTS", prefix + "_style", TUserProfile::StyleToText(font.Style));
}

// user1, user2, ... up to the first missing number.
std::vector<std::string> LoginNamesOf(const TSection& names) {
    std::vector<std::string> list;
    for (std::size_t i = 1; names.Exists("user" + std::to_string(i)); ++i)
        list.push_back(names.String("user" + std::to_string(i), std::string()));
    return list;
}

// track1, track2, ... up to the first missing or blank one.
std::vector<std::string> TracksOf(const TSection& sounds) {
    std::vector<std::string> list;
    for (std::size_t i = 1;; ++i) {
        std::string track = sounds.String("track" + std::to_string(i), std::string());
        if (track.empty()) return list;
        list.push_back(std::move(track));
    }
}

// The pack file names of music_packs, between commas; a file name is never empty.
std::vector<std::string> PacksOf(const TSection& sounds) {
    std::vector<std::string> list;
    const std::string packs(TrimWhiteSpace(sounds.String("music_packs", std::string())));
    for (std::size_t start = 0; start <= packs.size();) {
        const auto comma = std::min(packs.find(',', start), packs.size());
        std::string pack(TrimWhiteSpace(std::string_view(packs).substr(start, comma - start)));
        if (!pack.empty()) list.push_back(std::move(pack));
        start = comma + 1;
    }
    return list;
}

// Reads one table setting into the store.
struct TSettingReader {
    TUserProfile& Profile;
    const TSection& Section;
    const TSetting& Setting;

    void operator()(TOwnSetting) const {}
    void operator()(bool TUserProfile::*flag) const {
        Profile.*flag = Section.Bool(Setting.Key, Setting.Default != 0);
    }
    void operator()(int TUserProfile::*volume) const {
        Profile.*volume = std::clamp(Section.Integer(Setting.Key, Setting.Default), 0, 255);
    }
    void operator()(TColor TUserProfile::*colour) const {
        Profile.*colour = Section.Colour(Setting.Key, static_cast<TColor>(Setting.Default));
    }
    void operator()(std::string TUserProfile::*text) const {
        Profile.*text = Section.String(Setting.Key, std::string());
    }
    void operator()(TFont TUserProfile::*font) const {
        ReadFont(Section, Setting.Key, Profile.*font);
    }
};

// Writes one table setting from the store; own settings go to the caller's writer.
template <typename TOwnWriter>
struct TSettingWriter {
    const TUserProfile& Profile;
    TIniFile& Ini;
    const TSetting& Setting;
    const TOwnWriter& Own;

    void operator()(TOwnSetting) const { Own(Setting); }
    void operator()(bool TUserProfile::*flag) const {
        Ini.WriteBool(Setting.Section, Setting.Key, Profile.*flag);
    }
    void operator()(int TUserProfile::*volume) const {
        Ini.WriteInteger(Setting.Section, Setting.Key, Profile.*volume);
    }
    void operator()(TColor TUserProfile::*colour) const {
        Ini.WriteString(Setting.Section, Setting.Key, std::to_string(Profile.*colour));
    }
    void operator()(std::string TUserProfile::*text) const {
        Ini.WriteString(Setting.Section, Setting.Key, Profile.*text);
    }
    void operator()(TFont TUserProfile::*font) const { WriteFont(Ini, Setting.Key, Profile.*font); }
};

bool Is(const TSetting& setting, const char* section, const char* key) {
    return std::strcmp(setting.Section, section) == 0 && std::strcmp(setting.Key, key) == 0;
}

}  // namespace

TUserProfile::TUserProfile() : TUserProfile(LocateStoreFolder()) {}

TUserProfile::TUserProfile(std::string storeFolder) : StoreFolder(std::move(storeFolder)) {
    for (const TSkinColour& c : kSkinColours) this->*c.Field = ParseColor(c.Default);
}

void TUserProfile::ReadSkinColours() {
    if (Skin.empty()) {
        for (const TSkinColour& c : kSkinColours) this->*c.Field = ParseColor(c.Default);
        return;
    }
    const TSection colours(TIniFile(SkinColourFileName()).Snapshot(), "COLOURS");
    for (const TSkinColour& c : kSkinColours)
        this->*c.Field = ParseColor(colours.String(c.Key, c.Default));
}

std::string TUserProfile::LocateStoreFolder() {
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(kConfigKey)) {
            // A folder, with or without its trailing delimiter; only a relative or empty
            // value (a missing one reads as empty), which would depend on the working
            // folder, is passed over.
            std::string folder = registry.ReadString(kStoreFolderValue);
            if (!folder.empty() && folder.front() == '/') {
                if (folder.back() != '/') folder += '/';
                return folder;
            }
        }
    } catch (const std::exception&) {
        // an unreadable registry means the default folder, silently
    }
    try {
        const std::string folder = KepDataFolder();
        ForceFolders(folder, 0700);  // if this fails, the first save asks for another
        return folder;
    } catch (const std::exception&) {
        std::error_code ec;
        const std::string here = std::filesystem::current_path(ec).string();
        return ec ? std::string("./") : here + "/";
    }
}

bool TUserProfile::Confirm(const std::string& text) const { return OnConfirm && OnConfirm(text); }

bool TUserProfile::ChangeStoreFolder() {
    if (!OnBrowseFolder) return false;
    const std::optional<std::string> chosen = OnBrowseFolder();
    if (!chosen) return false;
    std::string folder(TrimWhiteSpace(*chosen));
    if (folder.empty()) return false;
    if (folder.front() != '/') {
        std::error_code ec;
        folder = std::filesystem::absolute(folder, ec).string();
        if (ec) return false;
    }
    if (folder.back() != '/') folder += '/';
    StoreFolder = folder;
    try {
        TRegistry registry;
        if (registry.OpenKey(kConfigKey, true)) registry.WriteString(kStoreFolderValue, folder);
    } catch (const std::exception&) {
        // The new folder serves this run; without a registry it is not remembered.
    }
    return true;
}

bool TUserProfile::CreateDefaultFile(const std::string& path) {
    const std::string name = FileNameOf(path);
    std::string target = path;
    for (;;) {
        try {
            ReplaceFile(target, DefaultFileText());
            return true;
        } catch (const std::exception& e) {
            if (!Confirm("Error while creating " + target + " with message: " + kLineBreak + "\"" +
                         e.what() + "\"" + kLineBreak + "Do you want to change folder for saving?"))
                return false;
            if (!ChangeStoreFolder()) return false;
            target = StoreFolder + name;
        }
    }
}

std::string TUserProfile::StoreFolderProblem() const {
    const std::string quoted = "The folder for your settings \"" + StoreFolder + "\" ";
    std::string folder = StoreFolder;  // "file/" would only say "not a directory"
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return quoted + "cannot be found (" + std::strerror(errno) +
               "): nothing is read or saved there.";
    if (!S_ISDIR(st.st_mode)) return quoted + "is not a folder: nothing is read or saved there.";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return quoted + "cannot be written (" + std::strerror(errno) +
               "): your settings are not saved.";
    return std::string();
}

void TUserProfile::Load(const std::string& fileName) {
    RequireFileName(fileName);
    // Said once, before any prompt to choose another folder: the files stay where they
    // belong, never beside the folder or anywhere else.
    if (const std::string problem = StoreFolderProblem(); !problem.empty() && OnError)
        OnError(problem);
    if (!PathExists(StoreFolder + fileName)) CreateDefaultFile(StoreFolder + fileName);
    // One read of the file for every section; the folder may have changed.
    const TIniSnapshot ini = TIniFile(StoreFolder + fileName).Snapshot();
    FSettingsReadError = ini.ReadError();

    std::map<std::string, TSection, std::less<>> sections;  // each indexed once
    const auto section = [&](const char* name) -> const TSection& {
        return sections.try_emplace(name, ini, name).first->second;
    };
    for (const TSetting& setting : Settings())
        std::visit(TSettingReader{*this, section(setting.Section), setting}, setting.Member);
    if (!IsPlainFileName(Skin)) Skin.clear();  // a skin is a file name, never a path

    const TSection& login = section("LOGIN");
    std::string keyError;
    FKeepStoredPassword = false;
    try {
        const std::string stored = login.String("password", std::string());
        Password = PasswordFromValue(stored);
        // Made with another key, or damaged: left in the file for a key that may return.
        FKeepStoredPassword = Password.empty() && !stored.empty();
    } catch (const std::exception& e) {
        Password.clear();
        FKeepStoredPassword = true;
        keyError = e.what();
    }

    LoginNames = LoginNamesOf(section("LOGINNAMES"));
    ServerNames.clear();
    ServerAddresses.clear();
    for (const auto& [key, value] : section("SERVERIPS").Pairs()) {
        ServerNames.push_back(key);
        ServerAddresses.push_back(value);
    }
    Playlist = TracksOf(section("SOUNDS"));
    MusicPacks = PacksOf(section("SOUNDS"));

    ReadSkinColours();

    const TSection service(ini, "SERVICE");
    for (auto [key, field, fallback] :
         {std::tuple{"server_list_url", &ServerListUrl, kDefaultServerListUrl},
          std::tuple{"web_host", &WebHost, kDefaultWebHost},
          std::tuple{"web_site", &WebSite, kDefaultWebSite}}) {
        const std::string address = service.String(key, fallback);
        *field = IsWebAddress(address) ? address : std::string(fallback);
    }
    SkinKey = IniStrToUInt64(service.String("skin_key", std::string())).value_or(kDefaultSkinKey);

    if (!keyError.empty()) throw Exception(keyError);
}

void TUserProfile::WriteSettings(const std::string& path) const {
    // The protected text first: a broken key file must fail the save before any write.
    const bool writePassword = !(FKeepStoredPassword && Password.empty());
    const std::string password = writePassword ? PasswordToValue(Password) : std::string();

    TIniFile ini(path);
    TIniUpdate update(ini);  // one write of the file for the whole save
    const auto own = [&](const TSetting& setting) {
        if (Is(setting, "LOGIN", "password")) {
            if (writePassword) ini.WriteString("LOGIN", "password", password);
        } else if (Is(setting, "LOGINNAMES", "user")) {
            for (std::size_t i = 0; i < LoginNames.size(); ++i)
                ini.WriteString("LOGINNAMES", "user" + std::to_string(i + 1), LoginNames[i]);
        } else if (Is(setting, "SERVERIPS", "")) {
            for (std::size_t i = 0; i < ServerNames.size() && i < ServerAddresses.size(); ++i)
                ini.WriteString("SERVERIPS", ServerNames[i], ServerAddresses[i]);
        } else if (Is(setting, "SOUNDS", "music_packs")) {
            std::string packs;
            for (const std::string& pack : MusicPacks) packs += (packs.empty() ? "" : ", ") + pack;
            ini.WriteString("SOUNDS", "music_packs", packs);
        } else if (Is(setting, "SOUNDS", "track")) {
            for (std::size_t i = 0; i < Playlist.size(); ++i)
                ini.WriteString("SOUNDS", "track" + std::to_string(i + 1), Playlist[i]);
            // An empty track after the last ends the list for the next load.
            ini.WriteString("SOUNDS", "track" + std::to_string(Playlist.size() + 1), std::string());
        } else {
            throw Exception(std::string("No writer for the setting ") + setting.Key);
        }
    };
    for (const TSetting& setting : Settings())
        std::visit(TSettingWriter<decltype(own)>{*this, ini, setting, own}, setting.Member);
    update.Commit();
}

bool TUserProfile::Save(const std::string& fileName, bool prompt) {
    RequireFileName(fileName);
    FLastSaveError.clear();
    std::string previous;  // the file of the folder just left, if any
    for (;;) {
        if (!PathExists(StoreFolder + fileName)) {
            // A folder chosen after a failed save starts from the file it replaces, so the
            // keys other units keep there (proxy, ignore lists) come along.
            const std::optional<std::string> old =
                previous.empty() ? std::nullopt : ReadWholeFile(previous);
            bool copied = false;
            if (old) {
                try {
                    ReplaceFile(StoreFolder + fileName, *old);
                    copied = true;
                } catch (const std::exception&) {}
            }
            if (!copied) CreateDefaultFile(StoreFolder + fileName);
        }
        const std::string path = StoreFolder + fileName;
        try {
            WriteSettings(path);
            FKeepStoredPassword = FKeepStoredPassword && Password.empty();
            FLastSaveError.clear();
            return true;
        } catch (const std::exception& e) {
            FLastSaveError = "Error while saving " + fileName + " to folder " + StoreFolder +
                             " with message: \"" + e.what() + "\"";
            if (!prompt) return false;
            if (!Confirm("Error while saving " + fileName + " to folder " + StoreFolder +
                         " with message: " + kLineBreak + "\"" + e.what() + "\"" + kLineBreak +
                         "Do you want to change folder for saving?"))
                return false;
            if (!ChangeStoreFolder()) return false;
            previous = path;
        }
    }
}

}  // namespace kep
