// The store's value rules: colour and style texts, the default file, the name and track
// lists, the music packs, volume factors and protected password values.
#include "uUserProfile.h"
#include "uProgramFolder.h"
#include "uUserProfile_settings.h"

#include <filesystem>
#include <system_error>

#include "platform/uDataProtection.h"
#include "platform/uException.h"
#include "platform/uText.h"

#include <algorithm>
#include <charconv>

namespace kep {

namespace {

// Knows upper-case digits only, so ParseColor raises the text to upper case first; a lower-case
// "f" would count as 0 here.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // anything else counts as 0
}

// The reference points into the list and lasts until the list is next changed.
const std::string& Item(const std::vector<std::string>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return list[static_cast<std::size_t>(index)];
}

// Maps 0..255 onto 0.0..1.0, so 156 gives about 0.61. Values outside the range are clamped first,
// and muting wins over the volume.
double Factor(int volume, bool muted) {
    if (muted) return 0.0;
    return std::clamp(volume, 0, 255) / 255.0;
}

}  // namespace

// Reads two hex digits each for red, green and blue, with red in the lowest byte: "#FF8000" gives
// 255 + 128 * 256 + 0 = 33023.
TColor TUserProfile::ParseColor(const std::string& text) {
    const std::string s = UpperAscii(TrimControls(text));
    // Seven characters are needed because byte(5) reads s[5] and s[6]. Any other length reads as
    // colour 0.
    if (s.size() != 7) return 0;
    // The first character is not examined: "#", or anything else.
    const auto byte = [&](std::size_t at) {
        return static_cast<TColor>(HexDigit(s[at]) * 16 + HexDigit(s[at + 1]));
    };
    return byte(1) + byte(3) * 256 + byte(5) * 65536;
}

// Writes the enum's own numbers, which TextToStyle casts back, so renumbering TFontStyle would
// change the meaning of saved files. No style gives an empty text.
std::string TUserProfile::StyleToText(TFontStyles style) {
    std::string text;
    for (const TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        if (!style.Contains(s)) continue;
        if (!text.empty()) text += ',';
        text += static_cast<char>('0' + s);
    }
    return text;
}

// Collects the numbers 0 to 3 between commas and skips pieces that are anything else: "1,+3,7,x"
// yields the styles numbered 1 and 3.
TFontStyles TUserProfile::TextToStyle(const std::string& text) {
    TFontStyles style;
    // The extra comma closes the last piece, which the loop would otherwise never convert.
    const std::string all = text + ",";
    std::string piece;
    for (const char c : all) {
        if (c != ',') {
            piece += c;
            continue;
        }
        const std::string number(TrimControls(piece));
        piece.clear();
        int value = -1;
        const char* begin = number.data();
        const char* end = begin + number.size();
        // from_chars does not accept a leading plus sign, so it is stepped over by hand.
        if (begin != end && *begin == '+') ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // Comparing ptr with end refuses trailing text such as "1x"; ec covers an empty piece and
        // a number too large for int. The range test must precede the cast to the enum.
        if (ec == std::errc() && ptr == end && value >= 0 && value <= 3)
            style.Include(static_cast<TFontStyle>(value));
    }
    return style;
}

// The text is built once, on the first call, and later calls return the same string.
const std::string& TUserProfile::DefaultFileText() {
    static const std::string text = [] {
        // The sections of the engine's settings come first, as the engine expects them.
        std::string all =
            "[MAIN]\r\n"
            "[PROXY_PARAMS]\r\n"
            "use_proxy=0\r\n"
            "proxy_server=\r\n"
            "proxy_port=3128\r\n"
            "proxy_username=\r\n"
            "proxy_password=\r\n"
            "[TCP_PARAMS]\r\n"
            "connect_timeout=0\r\n"
            "read_timeout=-1\r\n";
        const auto line = [&](const std::string& key, const std::string& value) {
            all += key + "=" + value + "\r\n";
        };
        const auto put = [&](const TSetting& setting) {
            // Rows without a file text, the kOwn rows among them, stop here, so FileText is known
            // to be non-null below.
            if (!setting.FileText) return;
            if (std::holds_alternative<TFont TUserProfile::*>(setting.Member)) {
                const TFont font;
                const std::string prefix = setting.Key;
                line(prefix + "_name", font.Name);
                line(prefix + "_size", std::to_string(font.Size));
                line(prefix + "_color", std::to_string(font.Color));
                line(prefix + "_style", StyleToText(font.Style));
            } else {
                line(setting.Key, setting.FileText);
            }
        };
        for (const char* section : DefaultFileSections()) {
            ((all += "[") += section) += "]\r\n";
            // Two passes over the table put the FileLast rows at the end of their section. SOUNDS
            // comes out as music_volume, sound_volume, mute_music, mute_sound, mute_all, though
            // mute_all stands third in the table.
            for (const bool last : {false, true})
                for (const TSetting& setting : Settings())
                    if (std::string_view(setting.Section) == section && setting.FileLast == last)
                        put(setting);
        }
        return all;
    }();
    return text;
}

// The limit of 200 counts bytes, not characters. The cast to unsigned lets UTF-8 bytes from 0x80
// up pass; as signed char they would be negative and fail the test against 0x20.
bool TUserProfile::IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool TUserProfile::IsWebAddress(const std::string& text) {
    const std::string lower = LowerAscii(text);
    std::size_t scheme = 0;
    if (lower.rfind("http://", 0) == 0)
        scheme = 7;
    else if (lower.rfind("https://", 0) == 0)
        scheme = 8;
    else
        return false;
    if (text.size() == scheme) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

// When neither file exists the result is the path in the store folder, so a caller must be ready
// for a name with no file behind it. Skin must already be a plain file name, since it goes into
// the path as it is.
std::string TUserProfile::SkinColourFileName() const {
    // The store's own file first; the skins we ship keep theirs beside their packs.
    const std::string own = StoreFolder + "skins/" + Skin + ".ini";
    // With an error code is_regular_file does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    if (std::filesystem::is_regular_file(own, ec)) return own;
    const std::string shipped = ProgramDataFolder() + "skins/" + Skin + ".ini";
    return std::filesystem::is_regular_file(shipped, ec) ? shipped : own;
}

void TUserProfile::SetUserName(const std::string& name) {
    UserName = name;
    AddLoginName(name);
}

// Sorts before it appends, so a new name stays last until the next call sorts it in. The sort also
// runs when the name is already known, so indexes given to LoginName may shift on any call.
void TUserProfile::AddLoginName(const std::string& name) {
    std::stable_sort(LoginNames.begin(), LoginNames.end(),
                     [](const std::string& a, const std::string& b) { return LessText(a, b); });
    for (const std::string& known : LoginNames)
        if (SameText(known, name)) return;
    LoginNames.push_back(name);
}

int TUserProfile::LoginNameCount() const { return static_cast<int>(LoginNames.size()); }

const std::string& TUserProfile::LoginName(int index) const { return Item(LoginNames, index); }

void TUserProfile::AddTrack(const std::string& name) { Playlist.push_back(name); }

void TUserProfile::ClearTracks() { Playlist.clear(); }

int TUserProfile::TrackCount() const { return static_cast<int>(Playlist.size()); }

const std::string& TUserProfile::Track(int index) const { return Item(Playlist, index); }

void TUserProfile::AddPackTracks(const std::vector<std::string>& entryNames) {
    Playlist.insert(Playlist.end(), entryNames.begin(), entryNames.end());
}

// Works out which packs were not in the list of the previous call. With MusicPacks {a} and known
// names {a, b, b}, NewMusicPacks becomes {b} and MusicPacks {a, b, b}. New names left from an
// earlier call are discarded, and a pack that vanishes and later returns counts as new again.
void TUserProfile::SyncMusicPacks(const std::vector<std::string>& knownPackNames) {
    NewMusicPacks.clear();
    for (const std::string& name : knownPackNames) {
        const auto known = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        // Two packs of one file name in different sub-folders count once: the tracks of a
        // new pack are added once.
        if (!known(MusicPacks) && !known(NewMusicPacks)) NewMusicPacks.push_back(name);
    }
    // Replaced last, because the loop above compares against the old list.
    MusicPacks = knownPackNames;
}

int TUserProfile::NewMusicPackCount() const { return static_cast<int>(NewMusicPacks.size()); }

const std::string& TUserProfile::NewMusicPack(int index) const {
    return Item(NewMusicPacks, index);
}

void TUserProfile::ClearNewMusicPacks() { NewMusicPacks.clear(); }

// MuteAll silences effects and music alike but leaves the stored volumes alone, so unmuting brings
// the old level back.
double TUserProfile::EffectsVolumeFactor() const {
    return Factor(SoundVolume, MuteSound || MuteAll);
}

double TUserProfile::MusicVolumeFactor() const { return Factor(MusicVolume, MuteMusic || MuteAll); }

// A value that can be unprotected gives its plain text. One that cannot, and does not look
// protected either, is taken to be the password itself.
std::string PasswordFromValue(const std::string& value) {
    if (value.empty()) return std::string();
    if (auto plain = UnprotectText(value)) return std::move(*plain);
    // Damaged, or protected with a key that is gone: offering the cipher text as the
    // password would only fail the logon.
    if (LooksProtected(value)) return std::string();
    return value;
}

// An empty password stays an empty value, matching the first test in PasswordFromValue, so neither
// direction calls the protection code for it.
std::string PasswordToValue(const std::string& password) {
    return password.empty() ? std::string() : ProtectText(password);
}

}  // namespace kep
