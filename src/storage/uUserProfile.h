#pragma once
// The settings store: the per-user settings file kep.ini in the store folder, the folder
// itself (remembered in the registry), the colours of the active skin, and everything the
// windows read from them. One object for the whole program, created before the engine and
// any window, saved when the program ends. Other units read and write its fields directly;
// only the store writes them to disk.
//
// No user interface here: the folder browser and the Yes/No boxes are the two callbacks
// OnBrowseFolder and OnConfirm, which the application sets. Unset, they answer No.
#include "storage/uZPackage.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kep {

// Red in the low byte, then green, then blue; the fourth byte is zero.
using TColor = uint32_t;

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (const TFontStyle s : styles) Include(s);
    }
    constexpr bool Contains(TFontStyle s) const { return ((FBits >> s) & 1u) != 0; }
    constexpr void Include(TFontStyle s) { FBits = static_cast<uint8_t>(FBits | (1u << s)); }
    constexpr void Exclude(TFontStyle s) { FBits = static_cast<uint8_t>(FBits & ~(1u << s)); }
    constexpr bool Empty() const { return FBits == 0; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
    uint8_t FBits = 0;
};

struct TFont {
    std::string Name = "Arial";
    int Size = 10;  // points
    TColor Color = 0;
    TFontStyles Style;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// The key of the skin packs, shared with the tool that builds them; [SERVICE] skin_key
// overrides it.
// The away colour a new store starts with (navy); the other font colours start black.
inline constexpr TColor kDefaultAwayColor = 8388608;
constexpr uint64_t kDefaultSkinKey = static_cast<uint64_t>(kSkinKey);

// The [SERVICE] defaults: the local reference service.
inline constexpr const char* kDefaultServerListUrl = "http://127.0.0.1:7081/hostsa.txt";
inline constexpr const char* kDefaultWebHost = "http://127.0.0.1:7081";
inline constexpr const char* kDefaultWebSite = "http://127.0.0.1:7081/";

// The settings file inside the store folder.
inline constexpr const char* kSettingsFileName = "kep.ini";

// Font sizes outside this range read as the default size.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 144;

class TUserProfile {
public:
    // The store folder from the registry, else KepDataFolder() (created when missing).
    TUserProfile();
    // A given store folder, for tools and tests; the registry is not read.
    explicit TUserProfile(std::string storeFolder);
    ~TUserProfile() = default;
    TUserProfile(const TUserProfile&) = delete;
    TUserProfile& operator=(const TUserProfile&) = delete;

    // Fields. Other units read and write them directly.
    std::string StoreFolder;  // names are appended directly: it normally ends with "/"
    std::string UserName;
    std::string Password;  // never written in the clear
    bool RememberPassword = false;
    std::vector<std::string> LoginNames;
    std::vector<std::string> ServerAddresses;
    std::vector<std::string> ServerNames;  // parallel to ServerAddresses
    std::string CurrentServer;
    TFont ChatFont;
    TFont UsersListFont;
    TColor AwayColor = 0, JoinLeaveColor = 0, PrivateToColor = 0, PrivateFromColor = 0, MeColor = 0,
           ServerColor = 0, ErrorsColor = 0;
    bool MeItalic = true;
    bool HideTaskbar = false, AlwaysOnTop = false, IncludeTimeBeforeName = false,
         ShowConnectedTime = false, ShowSendButton = false, AutoHeightGameArea = true,
         AutoJumpCaret = true;
    bool KeepChatLogs = false;  // every conversation appended to $XDG_DATA_HOME/zumvo/logs
    // Calling the player back while the window is not active, one switch per occasion.
    bool AttentionPrivateMessage = true, AttentionOwnName = true, AttentionNewPicture = true,
         AttentionVoting = true;
    // A lost connection is tried again from the open window ([GUI] auto_reconnect).
    bool AutoReconnect = true;
    int MusicVolume = 255, SoundVolume = 255;  // 0..255
    bool MuteMusic = false, MuteSound = false, MuteAll = false;
    std::vector<std::string> Playlist;  // track names inside the music packs
    std::vector<std::string> MusicPacks;  // pack file names seen at the last start
    std::vector<std::string> NewMusicPacks;  // scratch list of SyncMusicPacks
    std::string Skin;  // empty for none
    TColor PanelColor = 0, DkPanelColor = 0, ContentColor = 0, TextColor = 0, Text2Color = 0,
           WinnerColor = 0;  // set from the default skin colours at construction

    // [SERVICE] settings of this build, read at Load and never written by the store.
    std::string ServerListUrl = kDefaultServerListUrl;
    std::string WebHost = kDefaultWebHost;  // photo upload
    std::string WebSite = kDefaultWebSite;  // update page and About box
    uint64_t SkinKey = kDefaultSkinKey;

    // The folder browser: a chosen folder, or nullopt when cancelled.
    std::function<std::optional<std::string>()> OnBrowseFolder;
    // A Yes/No box with this text: true for Yes.
    std::function<bool(const std::string& text)> OnConfirm;
    // An error to show (the store folder is missing, a file or unwritable): one line.
    std::function<void(const std::string& text)> OnError;

    // fileName is a file name inside the store folder (kSettingsFileName), never a path:
    // Load and Save throw Exception for a name with a folder part, before touching a file.
    //
    // Reads the file from the store folder (creating the default file first when there is
    // none) and the skin colour file. Bad values read as their defaults. Throws Exception
    // otherwise only when the password key file is broken, after reading everything else.
    void Load(const std::string& fileName);
    // Why the last Load read an existing settings file as empty (an errno value: unreadable,
    // a folder), or 0. Save then refuses to write over it; the program tells the player.
    int SettingsReadError() const { return FSettingsReadError; }
    // Writes the settings; on an error, with prompt set, offers to change the folder and
    // saves there. Keys the store does not own are left as they are. Throws only for a
    // path given as the file name. False when the settings were not written; the reason
    // is then LastSaveError.
    bool Save(const std::string& fileName, bool prompt);
    // Why the last Save wrote nothing, as one line for the player; empty after a good one.
    const std::string& LastSaveError() const { return FLastSaveError; }
    // Writes the default kep.ini at path; on an error offers another folder (whatever the
    // caller's prompt flag). True when a file was written.
    bool CreateDefaultFile(const std::string& path);
    // The folder browser; a choice becomes StoreFolder and is remembered in the registry.
    bool ChangeStoreFolder();

    void SetUserName(const std::string& name);
    void AddLoginName(const std::string& name);
    int LoginNameCount() const;
    const std::string& LoginName(int index) const;  // throws Exception out of range

    void AddTrack(const std::string& name);
    void ClearTracks();
    int TrackCount() const;
    const std::string& Track(int index) const;  // throws Exception out of range

    // The store's side of the music packs. The sound manager hands over the entry names
    // of one pack (none: an empty list), and the file names of all its music packs.
    void AddPackTracks(const std::vector<std::string>& entryNames);
    void SyncMusicPacks(const std::vector<std::string>& knownPackNames);
    int NewMusicPackCount() const;
    const std::string& NewMusicPack(int index) const;  // throws Exception out of range
    void ClearNewMusicPacks();

    // Volume factors 0..1 with the mutes applied.
    double EffectsVolumeFactor() const;
    double MusicVolumeFactor() const;
    // Effects first, then music: anything with SetEffectsVolume and SetMusicVolume.
    template <class TSoundManager>
    void ApplyVolumes(TSoundManager& sounds) const {
        sounds.SetEffectsVolume(EffectsVolumeFactor());
        sounds.SetMusicVolume(MusicVolumeFactor());
    }

    // The skin's colour file: StoreFolder + "skins/" + Skin + ".ini" when the store has it,
    // else the program folder's "skins/" + Skin + ".ini" when that exists.
    std::string SkinColourFileName() const;
    // The six skin colours from Skin's colour file (the defaults for a blank Skin), as Load
    // reads them; for a skin chosen while running.
    void ReadSkinColours();

    static TColor ParseColor(const std::string& text);
    static std::string StyleToText(TFontStyles style);
    static TFontStyles TextToStyle(const std::string& text);
    // The bytes of the default kep.ini.
    static const std::string& DefaultFileText();
    // A name usable as one file name in a folder: not empty, no "/" or "\", not "." or
    // "..", no control characters. Skins must have such names.
    static bool IsPlainFileName(const std::string& name);
    // An http or https address with a host part and no blanks or control characters: what
    // [SERVICE] addresses (and the programs' one-run overrides) must be.
    static bool IsWebAddress(const std::string& text);
    static std::string LocateStoreFolder();
    // What keeps the store folder from serving (missing, not a folder, unwritable), or
    // empty. Load tells OnError of it.
    std::string StoreFolderProblem() const;

private:
    bool Confirm(const std::string& text) const;
    void WriteSettings(const std::string& path) const;

    // The password in the file could not be read (broken key file, another key, damage):
    // a save must not replace it with an empty value.
    bool FKeepStoredPassword = false;
    std::string FLastSaveError;
    int FSettingsReadError = 0;
};

// Protected ini values, for every password the settings file holds (the engine's proxy
// password too). An empty value is the empty password; a value that unprotects gives its
// text; a value that has the protected form but does not unprotect gives the empty
// password (its owner keeps the value in the file); any other value is a plain password
// left by an older file. Throws when the key file is broken.
std::string PasswordFromValue(const std::string& value);
// The value to write: empty for the empty password, else the protected text.
std::string PasswordToValue(const std::string& password);

}  // namespace kep
