// Arbitrary bytes as kep.ini (and as the skin colour file of the skin "s") through the ini
// reader and the settings store's load. Loading must never fail on the file's content,
// and what it loads must be within the store's ranges. Everything lives in one temporary
// home, so the real one is never touched.
#include "platform/uDataProtection.h"
#include "platform/uIniFile.h"
#include "storage/uUserProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string gRoot;
std::string gStore;

void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zumvo-fuzz-profile-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    gRoot = pattern;
    ::setenv("XDG_CONFIG_HOME", (gRoot + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (gRoot + "/data").c_str(), 1);
    gStore = gRoot + "/store/";
    std::filesystem::create_directories(gStore + "skins");
    kep::ProtectText("a key, so protected values are tried for real");
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Write(gStore + "kep.ini", data, size);
    Write(gStore + "skins/s.ini", data, size);

    const kep::TIniFile ini(gStore + "kep.ini");
    // Each read parses the whole file again: a few sections show the reader enough.
    int sections = 0;
    for (const std::string& section : ini.ReadSections())
        if (++sections <= 8) ini.ReadSectionValues(section);

    kep::TUserProfile profile(gStore);
    profile.Load("kep.ini");  // the key file is sound: nothing may throw
    Require(profile.MusicVolume >= 0 && profile.MusicVolume <= 255);
    Require(profile.SoundVolume >= 0 && profile.SoundVolume <= 255);
    for (const kep::TFont* font : {&profile.ChatFont, &profile.UsersListFont}) {
        Require(font->Size >= kep::kMinFontSize && font->Size <= kep::kMaxFontSize);
        Require(font->Color <= 0xFFFFFF && !font->Name.empty());
    }
    for (const kep::TColor c :
         {profile.AwayColor, profile.JoinLeaveColor, profile.PrivateToColor,
          profile.PrivateFromColor, profile.MeColor, profile.ServerColor, profile.ErrorsColor,
          profile.PanelColor, profile.DkPanelColor, profile.ContentColor, profile.TextColor,
          profile.Text2Color, profile.WinnerColor})
        Require(c <= 0xFFFFFF);
    Require(profile.Skin.empty() || kep::TUserProfile::IsPlainFileName(profile.Skin));
    Require(profile.ServerNames.size() == profile.ServerAddresses.size());
    for (const std::string& track : profile.Playlist) Require(!track.empty());

    const std::string text(reinterpret_cast<const char*>(data), size);
    const kep::TFontStyles style = kep::TUserProfile::TextToStyle(text);
    Require(kep::TUserProfile::TextToStyle(kep::TUserProfile::StyleToText(style)) == style);
    Require(kep::TUserProfile::ParseColor(text) <= 0xFFFFFF);
    kep::PasswordFromValue(text);
    return 0;
}
