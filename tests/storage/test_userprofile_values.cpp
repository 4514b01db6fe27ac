// The store's value rules, which need no files.
#include "storage/uUserProfile.h"
#include "storage/uUserProfile_settings.h"

#include "platform/uException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include <string>
#include <utility>
#include <vector>

namespace kep {
namespace {

using Names = std::vector<std::string>;

// TColor keeps red in the lowest byte and blue in the third, so "#D4D2D1" becomes 0xD1D2D4. Blanks
// are trimmed before the length is checked, and text that isn't seven characters long then gives
// 0. Digits are judged one at a time: in "#12G456" the pair G4 counts as 04, so the bytes are 12,
// 04 and 56, which reads 0x560412.
TEST(ProfileValues, ParseColorTakesSevenCharactersAsRRGGBB) {
    const std::vector<std::pair<std::string, TColor>> cases = {
        {"#ff0000", 255},      {"  #FF0000 \t", 255},
        {"#F00", 0},           {"FF0000", 0},  // six characters
        {"X00FF00", 0x00FF00},  // the first character is not examined
        {"#GG0000", 0},  // a non-hex digit counts as 0
        {"#0000ff", 0xFF0000},  // blue is the third byte
        {"#12G456", 0x560412},  // one bad digit, the others stand
        {"#D4D2D1", 0xD1D2D4}, {"", 0},
        {"#FFFFFFF", 0},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(TUserProfile::ParseColor(text), colour) << text;
}

TEST(ProfileValues, ConstructionValues) {
    const TUserProfile p("/store/");
    EXPECT_EQ(p.StoreFolder, "/store/");
    EXPECT_EQ(p.MusicVolume, 255);
    EXPECT_EQ(p.SoundVolume, 255);
    EXPECT_FALSE(p.MuteAll || p.MuteMusic || p.MuteSound);
    EXPECT_FALSE(p.HideTaskbar || p.AlwaysOnTop || p.IncludeTimeBeforeName || p.ShowConnectedTime ||
                 p.ShowSendButton);
    EXPECT_TRUE(p.AutoHeightGameArea && p.AutoJumpCaret && p.MeItalic);
    // Colours here are written blue, green, red from the high byte down, so this is the panel grey
    // whose text form is "#D4D2D1".
    EXPECT_EQ(p.PanelColor, 0xD1D2D4u);
    EXPECT_EQ(p.DkPanelColor, 0xBCB9B7u);
    EXPECT_EQ(p.ContentColor, 0xEDEDEEu);
    EXPECT_EQ(p.TextColor, 0u);
    EXPECT_EQ(p.Text2Color, 0x6E6E6Eu);
    EXPECT_EQ(p.WinnerColor, 0xDDFFFFu);
    EXPECT_TRUE(p.Skin.empty() && p.UserName.empty() && p.Password.empty());
    EXPECT_TRUE(p.LoginNames.empty() && p.Playlist.empty() && p.MusicPacks.empty());
    EXPECT_EQ(p.ChatFont, (TFont{"Arial", 10, 0, {}}));
    EXPECT_EQ(p.SkinKey, kDefaultSkinKey);
}

TEST(ProfileValues, StyleTextRoundTripsEverySet) {
    // Bits 0 to 3 of the counter each switch one style on, so 0 to 15 covers all subsets of the
    // four styles. For example, 9 sets bits 0 and 3, giving bold and strike-out, whose text is
    // "0,3".
    for (unsigned bits = 0; bits < 16; ++bits) {
        TFontStyles style;
        for (const TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
            if (bits & (1u << s)) style.Include(s);
        const std::string text = TUserProfile::StyleToText(style);
        EXPECT_EQ(TUserProfile::TextToStyle(text), style) << text;
        EXPECT_EQ(text.find(' '), std::string::npos);
    }
    EXPECT_EQ(TUserProfile::StyleToText({fsBold, fsItalic}), "0,1");
    EXPECT_EQ(TUserProfile::StyleToText({}), "");
    // The text follows the order of the style numbers, not the order in which the set was filled,
    // so equal sets give equal text.
    EXPECT_EQ(TUserProfile::StyleToText({fsStrikeOut, fsBold}), "0,3");
}

// The text is split at commas and each piece is trimmed and judged alone, so a bad piece is
// dropped without spoiling its neighbours: "4,-1,x,,1" leaves only italic. Only plain decimal 0 to
// 3 counts; hex forms, fractions and numbers too large for an integer are skipped rather than
// raising an error.
TEST(ProfileValues, TextToStyleIgnoresPiecesThatNameNoStyle) {
    const std::vector<std::pair<std::string, TFontStyles>> cases = {
        {"2,0", {fsBold, fsUnderline}},
        {"", {}},
        {"3", {fsStrikeOut}},
        {"4,-1,x,,1", {fsItalic}},
        {" 1 , 2", {fsItalic, fsUnderline}},
        {"1,1,1", {fsItalic}},
        {"0x1,$2,1.0,99999999999999999999", {}},
        {std::string("0\0,3", 4), {fsBold, fsStrikeOut}},  // control characters trim away
    };
    for (const auto& [text, style] : cases)
        EXPECT_EQ(TUserProfile::TextToStyle(text), style) << text;
    EXPECT_EQ(TUserProfile::StyleToText(TUserProfile::TextToStyle("2,0")), "0,2");
}

// The names already in the list are sorted without regard to case, and only then is a new name put
// at the end. That is why "alice" follows "carl" here, and the last entry is the one most recently
// added.
TEST(ProfileValues, AddLoginNameSortsThenAppendsANewName) {
    TUserProfile p("/store/");
    p.LoginNames = {"carl", "Bob"};
    p.AddLoginName("alice");
    EXPECT_EQ(p.LoginNames, (Names{"Bob", "carl", "alice"}));

    // A name that differs only in case counts as known, and the spelling already in the list
    // stays.
    p.LoginNames = {"bob"};
    p.AddLoginName("Bob");
    EXPECT_EQ(p.LoginNames, (Names{"bob"}));

    p.LoginNames = {"Zed", "amy", "Amy"};  // equal names keep their order
    p.AddLoginName("ZED");
    // Sorting happens even when nothing is added: "ZED" is already known, yet "Zed" still moves
    // behind the two spellings of "amy".
    EXPECT_EQ(p.LoginNames, (Names{"amy", "Amy", "Zed"}));

    // Setting the user name also records it as a login name, so the three names left from above
    // become four and index 3 is the last valid one.
    p.SetUserName("dora");
    EXPECT_EQ(p.UserName, "dora");
    ASSERT_EQ(p.LoginNameCount(), 4);
    EXPECT_EQ(p.LoginName(3), "dora");
    EXPECT_THROW(p.LoginName(4), Exception);
    EXPECT_THROW(p.LoginName(-1), Exception);
}

TEST(ProfileValues, TracksAndMusicPacks) {
    TUserProfile p("/store/");
    p.AddTrack("a.mod");
    p.AddPackTracks({"b.ogg", "c.xm"});
    p.AddPackTracks({});  // no pack
    ASSERT_EQ(p.TrackCount(), 3);
    EXPECT_EQ(p.Track(2), "c.xm");
    EXPECT_THROW(p.Track(3), Exception);
    p.ClearTracks();
    EXPECT_EQ(p.TrackCount(), 0);

    // First start: every pack is new.
    p.SyncMusicPacks({"one.dat", "two.dat"});
    EXPECT_EQ(p.NewMusicPacks, (Names{"one.dat", "two.dat"}));
    EXPECT_EQ(p.MusicPacks, (Names{"one.dat", "two.dat"}));

    // Clearing empties only the list of new packs. The known packs stay, which is why "two.dat"
    // isn't reported as new by the next sync.
    p.ClearNewMusicPacks();
    EXPECT_EQ(p.NewMusicPackCount(), 0);
    // A pack went away, one came; names compare exactly; one name in two sub-folders
    // counts as one new pack.
    p.SyncMusicPacks({"two.dat", "One.dat", "three.dat", "three.dat"});
    EXPECT_EQ(p.NewMusicPacks, (Names{"One.dat", "three.dat"}));
    EXPECT_EQ(p.NewMusicPack(1), "three.dat");
    EXPECT_THROW(p.NewMusicPack(2), Exception);
    // The known list becomes exactly what was passed in, in the same order and with repeats kept,
    // and "one.dat" drops out. Only the list of new packs removes duplicates.
    EXPECT_EQ(p.MusicPacks, (Names{"two.dat", "One.dat", "three.dat", "three.dat"}));
}

// Stands in for the sound system. It has no base class, so ApplyVolumes must accept any type with
// these two methods. Calls are kept in order, which lets the test check both the sequence and the
// factors.
struct TFakeSounds {
    std::vector<std::pair<std::string, double>> Calls;
    void SetEffectsVolume(double f) { Calls.emplace_back("effects", f); }
    void SetMusicVolume(double f) { Calls.emplace_back("music", f); }
};

TEST(ProfileValues, ApplyVolumesHandsOverFactorsWithTheMutes) {
    TUserProfile p("/store/");
    p.SoundVolume = 51;
    p.MusicVolume = 255;
    TFakeSounds sounds;
    p.ApplyVolumes(sounds);
    ASSERT_EQ(sounds.Calls.size(), 2u);
    EXPECT_EQ(sounds.Calls[0].first, "effects");
    // The factor is the volume divided by 255: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(sounds.Calls[0].second, 0.2);
    EXPECT_EQ(sounds.Calls[1].first, "music");
    EXPECT_DOUBLE_EQ(sounds.Calls[1].second, 1.0);

    p.MuteSound = true;
    EXPECT_EQ(p.EffectsVolumeFactor(), 0.0);
    EXPECT_DOUBLE_EQ(p.MusicVolumeFactor(), 1.0);
    // Muting doesn't touch the stored volume, so lifting the mute brings back the factor 0.2 with
    // nothing to restore.
    p.MuteSound = false;
    p.MuteMusic = true;
    EXPECT_DOUBLE_EQ(p.EffectsVolumeFactor(), 0.2);
    EXPECT_EQ(p.MusicVolumeFactor(), 0.0);
    p.MuteMusic = false;
    // Both separate mutes are off at this point, so the zeros below come from MuteAll alone.
    p.MuteAll = true;
    EXPECT_EQ(p.EffectsVolumeFactor(), 0.0);
    EXPECT_EQ(p.MusicVolumeFactor(), 0.0);

    p.MuteAll = false;
    p.SoundVolume = -40;  // set out of range by hand: the factor stays within 0..1
    p.MusicVolume = 1000;
    EXPECT_EQ(p.EffectsVolumeFactor(), 0.0);
    EXPECT_EQ(p.MusicVolumeFactor(), 1.0);
}

// A key named twice in the settings table would be read twice and written twice, the later
// write winning: every key a table setting reads and writes is its own.
TEST(ProfileValues, EveryKeyOfTheSettingsTableIsNamedOnce) {
    // Holds section and key pairs, so the same key may appear in two different sections.
    std::set<std::pair<std::string, std::string>> seen;
    for (const TSetting& setting : Settings()) {
        std::vector<std::string> keys{setting.Key};
        // A font setting isn't stored under its own key but under four derived ones, so those are
        // what must not collide with another setting.
        if (std::holds_alternative<TFont TUserProfile::*>(setting.Member))
            keys = {std::string(setting.Key) + "_name", std::string(setting.Key) + "_size",
                    std::string(setting.Key) + "_color", std::string(setting.Key) + "_style"};
        for (const std::string& key : keys) {
            std::string folded;
            // Keys are folded to lower case first, so two keys that differ only in case count as a
            // clash.
            for (const char c : key) folded += static_cast<char>(std::tolower(c));
            EXPECT_TRUE(seen.emplace(setting.Section, folded).second)
                << setting.Section << " " << key;
        }
    }
    // Each section listed for the default file must have at least one setting in the table; a
    // section renamed in only one of the two places fails here.
    for (const char* section : DefaultFileSections())
        EXPECT_TRUE(std::any_of(Settings().begin(), Settings().end(), [&](const TSetting& s) {
            return std::string(s.Section) == section;
        })) << section;
}

// A plain name stays inside its folder: no separator of either kind, no control character, not
// empty, and not "." or "..". Dots elsewhere are allowed, even in front, as in "...x".
TEST(ProfileValues, PlainFileNames) {
    for (const char* good : {"Blue", "blue sky", "a.b", "...x", "Ünïcode"})
        EXPECT_TRUE(TUserProfile::IsPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "../evil", "a/b", "a\\b", "/abs", "tab\there"})
        EXPECT_FALSE(TUserProfile::IsPlainFileName(bad)) << bad;
    // The explicit length keeps the zero byte in the string. Built from a bare literal, it would
    // end at "a" and be a valid name.
    EXPECT_FALSE(TUserProfile::IsPlainFileName(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace kep
