// The store against real files in a fresh temporary home: kep.ini, the default file, the
// skin colours, the store folder in the registry, the prompts and the stored passwords.
#include "storage/uProgramFolder.h"
#include "storage/uUserProfile.h"

#include "platform/uDataProtection.h"
#include "platform/uException.h"
#include "platform/uIniFile.h"
#include "platform/uRegistry.h"
#include "SmallDisk.h"
#include "WriteCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kep {
namespace {

namespace fs = std::filesystem;

// The default file, written out line by line.
const std::string kDefaultFile =
    "[MAIN]\r\n"
    "[PROXY_PARAMS]\r\n"
    "use_proxy=0\r\n"
    "proxy_server=\r\n"
    "proxy_port=3128\r\n"
    "proxy_username=\r\n"
    "proxy_password=\r\n"
    "[TCP_PARAMS]\r\n"
    "connect_timeout=0\r\n"
    "read_timeout=-1\r\n"
    "[FONTS]\r\n"
    "font_chat_name=Arial\r\n"
    "font_chat_size=10\r\n"
    "font_chat_color=0\r\n"
    "font_chat_style=\r\n"
    "font_userslist_name=Arial\r\n"
    "font_userslist_size=10\r\n"
    "font_userslist_color=0\r\n"
    "font_userslist_style=\r\n"
    "font_away_color=8388608\r\n"
    "font_joinleave_color=8421504\r\n"
    "font_private_to_color=16744576\r\n"
    "font_private_from_color=32768\r\n"
    "font_me_color=10223772\r\n"
    "font_server_color=8421504\r\n"
    "font_errors_color=255\r\n"
    "font_me_italic=0\r\n"
    "[GUI]\r\n"
    "hide_taskbar=0\r\n"
    "include_time_before_name=0\r\n"
    "show_connected_time=0\r\n"
    "always_on_top=0\r\n"
    "show_send_button=1\r\n"
    "auto_height_game_area=0\r\n"
    "auto_jump_caret=1\r\n"
    "[SOUNDS]\r\n"
    "music_volume=156\r\n"
    "sound_volume=255\r\n"
    "mute_music=0\r\n"
    "mute_sound=0\r\n"
    "mute_all=0\r\n"
    "[LOGIN]\r\n"
    "[LOGINNAMES]\r\n"
    "[SERVERIPS]\r\n";

// Quotes each item, so that a list with an empty entry differs from one without it: {"a", ""}
// prints two pairs of quotes and {"a"} prints one. A separator alone would not show where an item
// with a space in it ends.
std::string List(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& s : items) out += "\"" + s + "\" ";
    return out + "]";
}

// Joins the four parts of a font into one text; the colour comes out in decimal, so 0xFFFFFF
// prints as 16777215.
std::string Font(const TFont& f) {
    return f.Name + "/" + std::to_string(f.Size) + "/" + std::to_string(f.Color) + "/" +
           TUserProfile::StyleToText(f.Style);
}

// Every field the store keeps, as text, so two stores compare field by field.
std::string Fields(const TUserProfile& p) {
    // One name=value pair per line, so a failed comparison of two stores points at the line that
    // differs. A field that is not printed here takes no part in those comparisons, so a new field
    // has to be added to the chain.
    std::ostringstream s;
    s << "UserName=" << p.UserName << "\nPassword=" << p.Password
      << "\nRememberPassword=" << p.RememberPassword << "\nLoginNames=" << List(p.LoginNames)
      << "\nServerAddresses=" << List(p.ServerAddresses) << "\nServerNames=" << List(p.ServerNames)
      << "\nCurrentServer=" << p.CurrentServer << "\nChatFont=" << Font(p.ChatFont)
      << "\nUsersListFont=" << Font(p.UsersListFont) << "\nAwayColor=" << p.AwayColor
      << "\nJoinLeaveColor=" << p.JoinLeaveColor << "\nPrivateToColor=" << p.PrivateToColor
      << "\nPrivateFromColor=" << p.PrivateFromColor << "\nMeColor=" << p.MeColor
      << "\nServerColor=" << p.ServerColor << "\nErrorsColor=" << p.ErrorsColor
      << "\nMeItalic=" << p.MeItalic << "\nHideTaskbar=" << p.HideTaskbar
      << "\nAlwaysOnTop=" << p.AlwaysOnTop << "\nIncludeTimeBeforeName=" << p.IncludeTimeBeforeName
      << "\nShowConnectedTime=" << p.ShowConnectedTime << "\nShowSendButton=" << p.ShowSendButton
      << "\nAutoHeightGameArea=" << p.AutoHeightGameArea << "\nAutoJumpCaret=" << p.AutoJumpCaret
      << "\nMusicVolume=" << p.MusicVolume << "\nSoundVolume=" << p.SoundVolume
      << "\nMuteMusic=" << p.MuteMusic << "\nMuteSound=" << p.MuteSound << "\nMuteAll=" << p.MuteAll
      << "\nPlaylist=" << List(p.Playlist) << "\nMusicPacks=" << List(p.MusicPacks)
      << "\nNewMusicPacks=" << List(p.NewMusicPacks) << "\nSkin=" << p.Skin
      << "\nPanelColor=" << p.PanelColor << "\nDkPanelColor=" << p.DkPanelColor
      << "\nContentColor=" << p.ContentColor << "\nTextColor=" << p.TextColor
      << "\nText2Color=" << p.Text2Color << "\nWinnerColor=" << p.WinnerColor
      << "\nServerListUrl=" << p.ServerListUrl << "\nWebHost=" << p.WebHost
      << "\nWebSite=" << p.WebSite << "\nSkinKey=" << p.SkinKey << "\n";
    return s.str();
}

// Gives each test a temporary root of its own and scripted answers for the store's questions.
// GoogleTest builds a new fixture object for each test, so the recorded prompts and the scripts
// start empty and nothing carries over from one test to the next.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zumvo-profile-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, which is why it gets
        // writable data and why FRoot is taken from the pattern after the call. If it fails, the
        // assertion ends the set-up and GoogleTest skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The root has to be known before the two variables below are set, and they have to be set
        // before a test builds a store: the tests expect the key file under config/Kep and the
        // fallback store folder under data/Kep, both inside this root.
        FRoot = pattern;
        ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
        SetKeyFileName("");
        // The slash at the end matters, because file names are appended to this string directly,
        // as for FIni below.
        FStore = (FRoot / "store").string() + "/";
        fs::create_directories(FStore);
        FIni = FStore + "kep.ini";
    }
    // Uses the overload with an error code, so a folder that cannot be removed does not throw out
    // of the tear-down and fail a test that has passed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    // Replaces the whole file. Binary mode keeps CR LF pairs and NUL bytes as given. Missing
    // parent folders are not created and a failed open is not reported, so a test makes the folder
    // first.
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Returns the bytes as they are on disk. A file that cannot be opened gives an empty string,
    // the same as an empty file, so a test that has to tell the two apart asks the file system.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the file anew for each call and so sees what is on disk, not what a store holds in
    // memory. The marker text separates a key that is absent from one with an empty value: a
    // comparison with "" passes only when the key is there.
    static std::string Value(const std::string& path, const char* section, const char* key) {
        return TIniFile(path).ReadString(section, key, "<missing>");
    }

    // The prompts are recorded and answered from scripts; an empty script answers No and
    // cancels.
    void Attach(TUserProfile& p) {
        // Both callbacks capture the fixture, which outlives the stores because they are locals of
        // the test body. Answers are taken from the front: {false, true} says No to the first
        // question and Yes to the second, and later questions get No again.
        p.OnConfirm = [this](const std::string& text) {
            FPrompts.push_back(text);
            if (FAnswers.empty()) return false;
            const bool yes = FAnswers.front();
            FAnswers.pop_front();
            return yes;
        };
        // The counter goes up before the script is looked at, so a cancelled choice counts as
        // well.
        p.OnBrowseFolder = [this]() -> std::optional<std::string> {
            ++FBrowsed;
            if (FFolders.empty()) return std::nullopt;
            const std::string folder = FFolders.front();
            FFolders.pop_front();
            return folder;
        };
    }

    // A store loaded from a file that names no key: every field at its read default.
    std::string ReadDefaults() {
        // Works in a folder of its own, so the kep.ini of the running test is not touched. The
        // file has to exist before the load: without one the store writes its default file and
        // takes the values from there, for example a music volume of 156 where a missing key reads
        // as 255.
        const std::string folder = (FRoot / "defaults").string() + "/";
        fs::create_directories(folder);
        Put(folder + "kep.ini", "[MAIN]\r\n");
        TUserProfile p(folder);
        p.Load("kep.ini");
        return Fields(p);
    }

    fs::path FRoot;
    std::string FStore;
    std::string FIni;
    // Prompts pile up in the order they were shown; a test with several steps clears the list
    // before each step whose prompts it counts.
    std::vector<std::string> FPrompts;
    std::deque<bool> FAnswers;
    std::deque<std::string> FFolders;
    int FBrowsed = 0;
};

TEST_F(ProfileFiles, FirstStartWritesTheDefaultFileByteForByteAndRunsWithIt) {
    TUserProfile p(FStore);
    Attach(p);
    p.Load("kep.ini");
    EXPECT_EQ(Get(FIni), kDefaultFile);
    EXPECT_EQ(TUserProfile::DefaultFileText(), kDefaultFile);
    EXPECT_TRUE(FPrompts.empty());

    // The values come from the file just written. They differ from those of a missing key:
    // music_volume=156 is in the file, while a file without that key gives 255.
    EXPECT_EQ(p.MusicVolume, 156);
    EXPECT_EQ(p.SoundVolume, 255);
    EXPECT_TRUE(p.ShowSendButton);
    EXPECT_FALSE(p.MeItalic);
    EXPECT_FALSE(p.AutoHeightGameArea);
    EXPECT_TRUE(p.AutoJumpCaret);
    EXPECT_TRUE(p.AutoReconnect);  // not in the default file: on unless turned off
    EXPECT_EQ(p.AwayColor, 8388608u);
    EXPECT_EQ(p.JoinLeaveColor, 8421504u);
    // The same colours as in the default file, here in hexadecimal: 16744576 is 0xFF8080, 32768 is
    // 0x008000 and 10223772 is 0x9C009C.
    EXPECT_EQ(p.PrivateToColor, 0xFF8080u);
    EXPECT_EQ(p.PrivateFromColor, 0x008000u);
    EXPECT_EQ(p.MeColor, 0x9C009Cu);
    EXPECT_EQ(p.ServerColor, 8421504u);
    EXPECT_EQ(p.ErrorsColor, 255u);
    EXPECT_EQ(p.ChatFont, (TFont{"Arial", 10, 0, {}}));

    // The first save keeps the default lines and adds the store's own keys.
    p.Save("kep.ini", true);
    EXPECT_TRUE(FPrompts.empty());
    EXPECT_EQ(Value(FIni, "TCP_PARAMS", "read_timeout"), "-1");
    // An empty playlist still writes the empty track that ends it, so the result is "" and not the
    // marker for a missing key.
    EXPECT_EQ(Value(FIni, "SOUNDS", "track1"), "");
    EXPECT_EQ(Get(FIni).find("[SERVICE]"), std::string::npos);

    // The default file replaces whatever is there.
    EXPECT_TRUE(p.CreateDefaultFile(FIni));
    EXPECT_EQ(Get(FIni), kDefaultFile);
}

TEST_F(ProfileFiles, ASaveOnAFullDiskFailsSaysWhyAndLeavesTheFileAsItWas) {
    // Needs a small file system of its own that can be filled up without touching the rest of the
    // machine. Where it cannot be mounted the test is skipped, not failed.
    const test::TSmallDisk disk(FRoot / "small");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::string store = disk.Path().string() + "/";
    const std::string ini = store + "kep.ini";
    TUserProfile p(store);
    p.Load("kep.ini");
    p.UserName = "bob";
    // This save puts a known file in place while there is still room; its bytes are what the
    // failed save below must leave behind.
    ASSERT_TRUE(p.Save("kep.ini", false));
    EXPECT_EQ(p.LastSaveError(), "");
    const std::string before = Get(ini);

    ASSERT_TRUE(disk.Fill());
    p.UserName = "ann";
    EXPECT_FALSE(p.Save("kep.ini", false));
    // The error has to name the file and carry the system's own text for ENOSPC, so a user can
    // tell a full disk from other causes.
    EXPECT_NE(p.LastSaveError().find("kep.ini"), std::string::npos) << p.LastSaveError();
    EXPECT_NE(p.LastSaveError().find(std::strerror(ENOSPC)), std::string::npos)
        << p.LastSaveError();
    EXPECT_EQ(Get(ini), before);
    // Lists the whole folder, because a temporary file left by the failed save could have any
    // name. The names are sorted since a directory iterator gives them in no fixed order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "kep.ini"}))
        << "a half-written file was left";

    // The same store saves again once there is room. The name "ann" was kept in memory through the
    // failure, and the successful save empties the error text.
    disk.Free();
    EXPECT_TRUE(p.Save("kep.ini", false));
    EXPECT_EQ(p.LastSaveError(), "");
    EXPECT_EQ(Value(ini, "LOGIN", "username"), "ann");
}

TEST_F(ProfileFiles, KeysMissingFromAnExistingFileReadTheirDefaults) {
    Put(FIni, "[MAIN]\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    EXPECT_EQ(Get(FIni), "[MAIN]\r\n");  // loading writes nothing
    // A key missing from an existing file does not read as the value in the default file: the
    // volume is 255 here and 156 there, the joinleave colour 0 and 8421504, me_italic true and 0,
    // show_send_button false and 1. The two sets are separate, so a change to one does not change
    // the other.
    EXPECT_EQ(p.MusicVolume, 255);
    EXPECT_EQ(p.JoinLeaveColor, 0u);
    EXPECT_EQ(p.AwayColor, 8388608u);
    EXPECT_TRUE(p.MeItalic);
    EXPECT_TRUE(p.AutoHeightGameArea);
    EXPECT_FALSE(p.ShowSendButton);
    EXPECT_EQ(p.UsersListFont, (TFont{"Arial", 10, 0, {}}));
    EXPECT_EQ(p.ServerListUrl, "http://127.0.0.1:7081/hostsa.txt");
    EXPECT_EQ(p.WebHost, "http://127.0.0.1:7081");
    EXPECT_EQ(p.WebSite, "http://127.0.0.1:7081/");
    EXPECT_EQ(p.SkinKey, kDefaultSkinKey);
}

TEST_F(ProfileFiles, GarbageLoadsAsTheReadDefaults) {
    const std::string defaults = ReadDefaults();
    // With a fixed seed the generator yields the same noise on each run, so a failure can be
    // repeated.
    std::mt19937 random(20240601);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);

    // None of these files may deliver a setting. Some do hold real key names, but before the first
    // section, under an empty section name, or behind a header that is not closed; taking
    // font_chat_size=20 or music_volume=3 from them would show up in the comparison.
    const std::vector<std::string> files = {
        noise,
        std::string("\0\0\0\xFF\xFE\x01", 6),
        "hello\r\nworld\r\n==\r\n[\r\n]\r\n",
        "[FONTS\r\nfont_chat_size=20\r\n",  // no section: the key belongs to none
        "[SOUNDS]\rmusic_volume=3\rsound_volume=4\r",  // CR alone ends no line
        "\xEF\xBB\xBF[MAIN]\r\n",
        "music_volume=3\r\n[]\r\nmusic_volume=4\r\n",
        std::string(100000, '['),
    };
    // The index goes into the messages because the contents are partly unprintable.
    for (std::size_t i = 0; i < files.size(); ++i) {
        Put(FIni, files[i]);
        TUserProfile p(FStore);
        ASSERT_NO_THROW(p.Load("kep.ini")) << i;
        EXPECT_EQ(Fields(p), defaults) << "file " << i;
    }
}

TEST_F(ProfileFiles, AnExistingFileThatCannotBeReadLoadsAsTheDefaultsAndIsNotWrittenOver) {
    const std::string defaults = ReadDefaults();
    // Taken by a folder: unreadable for root as well.
    fs::create_directory(FIni);
    // No callbacks are attached: the load must neither throw nor try to create a default file in
    // place of the folder. It keeps the system's error number for the caller and goes on with the
    // read defaults.
    TUserProfile p(FStore);
    p.Load("kep.ini");
    EXPECT_EQ(p.SettingsReadError(), EISDIR);
    EXPECT_EQ(Fields(p), defaults);
    p.UserName = "ann";
    // The result is not checked here; what counts is that the folder keeps its place and that
    // nothing was put into it.
    p.Save("kep.ini", false);
    EXPECT_TRUE(fs::is_directory(FIni));
    EXPECT_TRUE(fs::is_empty(FIni));

    // A later load that reads the file clears the error; so does a missing file.
    fs::remove(FIni);
    Put(FIni, "[LOGIN]\r\nusername=bob\r\n");
    p.Load("kep.ini");
    EXPECT_EQ(p.SettingsReadError(), 0);
    EXPECT_EQ(p.UserName, "bob");
    // The folder does not exist yet when the store is built; it is made from the store's own
    // StoreFolder on the next line. With no kep.ini in it, the load counts as a first start and
    // not as a read error.
    TUserProfile fresh((FRoot / "fresh").string() + "/");
    fs::create_directories(fresh.StoreFolder);
    fresh.Load("kep.ini");
    EXPECT_EQ(fresh.SettingsReadError(), 0);
}

TEST_F(ProfileFiles, AbsurdValuesReadAsDefaultsOrClamped) {
    // Each line tries one way for a value to be out of range or malformed, mixed with odd
    // spellings that are valid, such as $FFFFFF and 0x0. The expectations below follow the same
    // order by section.
    Put(FIni,
        "[SOUNDS]\r\n"
        "music_volume=99999\r\n"
        "sound_volume=-3\r\n"
        "mute_all=nan\r\n"
        "mute_music=-7\r\n"
        "music_packs= , a.dat,,b.dat ,\r\n"
        "[FONTS]\r\n"
        "font_chat_size=-5\r\n"
        "font_chat_name=\r\n"
        "font_chat_color=-1\r\n"
        "font_chat_style=9,9,1e3\r\n"
        "font_userslist_size=2147483648\r\n"
        "font_userslist_color=$FFFFFF\r\n"
        "font_away_color=NaN\r\n"
        "font_server_color=16777216\r\n"
        "font_errors_color=99999999999999999999\r\n"
        "font_me_italic=1e309\r\n"
        "[GUI]\r\n"
        "skin=../../etc/passwd\r\n"
        "auto_jump_caret=0x0\r\n"
        "hide_taskbar=$1\r\n"
        "[SERVICE]\r\n"
        "server_list_url=file:///etc/passwd\r\n"
        "web_host=http://\r\n"
        "web_site=http://127.0.0.1:9/a b\r\n"
        "skin_key=-1\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    EXPECT_EQ(p.MusicVolume, 255);
    // -3 is pulled up to 0, the lower end of the range, and does not fall back to the default of
    // 255. For music_volume the upper end and the default are both 255.
    EXPECT_EQ(p.SoundVolume, 0);
    EXPECT_FALSE(p.MuteAll);
    // A switch is on for a number other than zero, so -7 counts as true, while the text "nan" does
    // not turn mute_all on.
    EXPECT_TRUE(p.MuteMusic);
    // The list is split at commas, the parts are trimmed and empty parts are dropped, so the
    // leading, doubled and trailing commas leave two names.
    EXPECT_EQ(p.MusicPacks, (std::vector<std::string>{"a.dat", "b.dat"}));
    // Each bad part of a font falls back by itself: the empty name to Arial, the size -5 to 10,
    // the colour -1 to 0, and a style list without one known number to no style.
    EXPECT_EQ(p.ChatFont, (TFont{"Arial", 10, 0, {}}));
    // 2147483648 is one more than a signed 32-bit number can hold, so the size reads as 10. The
    // colour with a leading $ is read as hexadecimal and kept.
    EXPECT_EQ(p.UsersListFont, (TFont{"Arial", 10, 0xFFFFFF, {}}));
    EXPECT_EQ(p.AwayColor, 8388608u);
    // 16777216 is 0x1000000, one past the highest 24-bit colour 0xFFFFFF. It reads as 0 and is not
    // cut down to fit.
    EXPECT_EQ(p.ServerColor, 0u);
    EXPECT_EQ(p.ErrorsColor, 0u);
    EXPECT_TRUE(p.MeItalic);
    EXPECT_EQ(p.Skin, "");  // a skin is a file name, never a path
    EXPECT_FALSE(p.AutoJumpCaret);
    EXPECT_TRUE(p.HideTaskbar);
    // An address counts only in a usable form: the file scheme, an address without a host and one
    // with a space in it each give way to the built-in default.
    EXPECT_EQ(p.ServerListUrl, kDefaultServerListUrl);
    EXPECT_EQ(p.WebHost, kDefaultWebHost);
    EXPECT_EQ(p.WebSite, kDefaultWebSite);
    EXPECT_EQ(p.SkinKey, kDefaultSkinKey);
}

TEST_F(ProfileFiles, ServiceSettingsComeFromTheFileAndAreNeverWritten) {
    // Decimal, $ and 0x forms are accepted over the full 64-bit range. 18446744073709551615 is the
    // largest value that fits; one more overflows and gives the default key, as does text that is
    // no number.
    const std::vector<std::pair<std::string, uint64_t>> keys = {
        {"12345", 12345},
        {"$FF", 255},
        {"0x10", 16},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", kDefaultSkinKey},
        {"key", kDefaultSkinKey}};
    for (const auto& [text, key] : keys) {
        // The lower-case section, the mixed-case key and the spaces around the equals sign show
        // that names match without regard to case and that values are trimmed. The value keeps its
        // own case, as the HTTPS address shows.
        Put(FIni,
            "[service]\r\n"
            "Server_List_Url = HTTPS://127.0.0.1:8443/hostsa.txt\r\n"
            "web_host=http://127.0.0.1:8080\r\n"
            "web_site=http://127.0.0.1:8080/site/\r\n"
            "skin_key=" +
                text + "\r\n");
        TUserProfile p(FStore);
        p.Load("kep.ini");
        EXPECT_EQ(p.ServerListUrl, "HTTPS://127.0.0.1:8443/hostsa.txt");
        EXPECT_EQ(p.WebHost, "http://127.0.0.1:8080");
        EXPECT_EQ(p.WebSite, "http://127.0.0.1:8080/site/");
        EXPECT_EQ(p.SkinKey, key) << text;
    }
    // With the file gone, the save has to build it from nothing. The two changed settings differ
    // from their defaults, so a save that wrote changed values would be caught as well.
    fs::remove(FIni);
    TUserProfile p(FStore);
    p.SkinKey = 7;
    p.WebHost = "http://127.0.0.1:1";
    p.Save("kep.ini", false);
    EXPECT_EQ(Get(FIni).find("SERVICE"), std::string::npos);
    EXPECT_EQ(Get(FIni).find("skin_key"), std::string::npos);
}

// The store appends the name to its folder: a full path there would name a file that does
// not exist, and the settings would silently never be read or written.
TEST_F(ProfileFiles, LoadAndSaveRefuseAPathWhereTheyTakeAFileName) {
    Put(FIni, "[LOGIN]\r\nusername=kept\r\n");
    const std::string before = Get(FIni);
    // Covers a full path, a relative path with a slash, one with a backslash, the parent folder
    // and no name at all.
    for (const std::string& name : {FIni, std::string("store/kep.ini"), std::string("..\\kep.ini"),
                                    std::string(".."), std::string()}) {
        TUserProfile p(FStore);
        p.UserName = "changed";
        try {
            p.Load(name);
            ADD_FAILURE() << "Load took \"" << name << "\"";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("file name inside its folder"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // The name is checked before the file is touched, so a refused load leaves the fields as
        // they were.
        EXPECT_EQ(p.UserName, "changed") << "a refused load reads nothing";
        EXPECT_THROW(p.Save(name, true), Exception) << name;
    }
    EXPECT_EQ(Get(FIni), before);
    std::size_t files = 0;
    // Walks the tree below the store folder too, since a name with a folder in it could have
    // created a file further down. The loop variable is needed only for counting.
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(FRoot / "store"))
        ++files;
    EXPECT_EQ(files, 1u) << "nothing written beside kep.ini";

    TUserProfile p(FStore);
    // Ties the constant to the file on disk: the name "kept" arrives only if kSettingsFileName
    // means kep.ini.
    p.Load(kSettingsFileName);
    EXPECT_EQ(p.UserName, "kept");
}

TEST_F(ProfileFiles, EveryFieldSurvivesSaveAndLoadAndOtherKeysStay) {
    // These keys are not fields of the store. A save has to leave them alone, so it must change
    // the existing file and not write a new one from the fields.
    Put(FIni,
        "[MAIN]\r\nignoredusers_Bob=joe,ann\r\n"
        "[PROXY_PARAMS]\r\nproxy_server=127.0.0.1\r\n"
        "[TCP_PARAMS]\r\nread_timeout=1500\r\n"
        "[SOUNDS]\r\nmy_own=kept\r\n");
    fs::create_directories(FStore + "skins");
    const std::string skinFile =
        "[COLOURS]\r\npanel=#010203\r\ndkpanel=#040506\r\n"
        "content=#070809\r\ntext=#0A0B0C\r\ntext2=#0D0E0F\r\n"
        "winner=#102030\r\n";
    // The skin's colours are not saved in kep.ini; they come from this file when the second store
    // loads. It therefore has to hold the same colours that the first store gets by hand below, or
    // the comparison of the two fails.
    Put(FStore + "skins/Night Sky.ini", skinFile);
    TUserProfile a(FStore);
    a.UserName = "Alice Ünïcode";
    a.Password = "s3cr3t pass";
    a.RememberPassword = true;
    a.LoginNames = {"Alice Ünïcode", "bob", "carl"};
    a.ServerNames = {"Main", "Backup"};
    a.ServerAddresses = {"127.0.0.1:7000", "127.0.0.1:7001"};
    a.CurrentServer = "Backup";
    a.ChatFont = {"Liberation Sans", 14, 0x123456, {fsBold, fsStrikeOut}};
    a.UsersListFont = {"Arial Narrow", 9, 0xABCDEF, {fsItalic}};
    a.AwayColor = 1;
    a.JoinLeaveColor = 2;
    a.PrivateToColor = 3;
    a.PrivateFromColor = 4;
    a.MeColor = 5;
    a.ServerColor = 6;
    a.ErrorsColor = 0xFFFFFF;
    a.MeItalic = false;
    a.HideTaskbar = a.AlwaysOnTop = a.IncludeTimeBeforeName = a.ShowConnectedTime =
        a.ShowSendButton = true;
    a.AutoHeightGameArea = a.AutoJumpCaret = false;
    a.MusicVolume = 0;
    a.SoundVolume = 17;
    a.MuteMusic = a.MuteSound = a.MuteAll = true;
    // The last name contains an equals sign: the line track3=x=y.xm has to be split at the first
    // one only.
    a.Playlist = {"intro.mod", "track two.ogg", "x=y.xm"};
    a.MusicPacks = {"music1.dat", "Music2.dat"};
    a.Skin = "Night Sky";
    // The colour file writes red, green, blue, while the number keeps red in its lowest byte. So
    // #010203 becomes 0x030201 and #102030 becomes 0x302010.
    a.PanelColor = 0x030201;
    a.DkPanelColor = 0x060504;
    a.ContentColor = 0x090807;
    a.TextColor = 0x0C0B0A;
    a.Text2Color = 0x0F0E0D;
    a.WinnerColor = 0x302010;
    a.Save("kep.ini", false);

    TUserProfile b(FStore);
    b.Load("kep.ini");
    EXPECT_EQ(Fields(b), Fields(a));

    EXPECT_EQ(Value(FIni, "MAIN", "ignoredusers_Bob"), "joe,ann");
    EXPECT_EQ(Value(FIni, "PROXY_PARAMS", "proxy_server"), "127.0.0.1");
    EXPECT_EQ(Value(FIni, "TCP_PARAMS", "read_timeout"), "1500");
    EXPECT_EQ(Value(FIni, "SOUNDS", "my_own"), "kept");
    EXPECT_EQ(Value(FIni, "SOUNDS", "music_packs"), "music1.dat, Music2.dat");
    // Styles are saved as numbers joined by commas: bold is 0 and strike-out is 3.
    EXPECT_EQ(Value(FIni, "FONTS", "font_chat_style"), "0,3");
    EXPECT_EQ(Value(FIni, "FONTS", "font_chat_color"), std::to_string(0x123456));
    // Three tracks are stored, and an empty fourth marks the end of the list.
    EXPECT_EQ(Value(FIni, "SOUNDS", "track4"), "");
    EXPECT_EQ(Get(FStore + "skins/Night Sky.ini"), skinFile);  // only ever read
}

// Every key the store owns, saved over the default file and over a file that has none of
// them: the first keeps the default file's places, the second shows the order a save
// appends keys in. Both byte for byte.
TEST_F(ProfileFiles, AFullSaveWritesEveryKeyInItsPlaceByteForByte) {
    // Sets the values both cases save. The password stays empty on purpose of a fixed result: a
    // protected one depends on the key file of this home and could not be spelled out in the
    // expected text.
    const auto fill = [](TUserProfile& p) {
        p.UserName = "Alice";
        p.RememberPassword = true;
        p.LoginNames = {"Alice", "bob"};
        p.ServerNames = {"Main", "Backup"};
        p.ServerAddresses = {"127.0.0.1:7000", "127.0.0.1:7001"};
        p.CurrentServer = "Backup";
        p.ChatFont = {"Liberation Sans", 14, 0x123456, {fsBold, fsStrikeOut}};
        p.UsersListFont = {"Arial Narrow", 9, 0xABCDEF, {fsItalic}};
        p.AwayColor = 1;
        p.JoinLeaveColor = 2;
        p.PrivateToColor = 3;
        p.PrivateFromColor = 4;
        p.MeColor = 5;
        p.ServerColor = 6;
        p.ErrorsColor = 7;
        p.MeItalic = true;
        p.Skin = "Night";
        p.HideTaskbar = p.IncludeTimeBeforeName = p.AlwaysOnTop = p.AutoJumpCaret = true;
        p.ShowConnectedTime = p.ShowSendButton = p.AutoHeightGameArea = false;
        p.KeepChatLogs = p.AttentionOwnName = p.AttentionVoting = true;
        p.AttentionPrivateMessage = p.AttentionNewPicture = p.AutoReconnect = false;
        p.MusicVolume = 12;
        p.SoundVolume = 34;
        p.MuteAll = true;
        p.MuteMusic = false;
        p.MuteSound = true;
        p.MusicPacks = {"music1.dat", "Music2.dat"};
        p.Playlist = {"intro.mod", "x=y.xm"};
    };
    const std::string login =
        "[LOGIN]\r\nusername=Alice\r\npassword=\r\nremember_password=1\r\n"
        "current_server_ipname=Backup\r\n"
        "[LOGINNAMES]\r\nuser1=Alice\r\nuser2=bob\r\n"
        "[SERVERIPS]\r\nMain=127.0.0.1:7000\r\nBackup=127.0.0.1:7001\r\n";
    // Colours are written in decimal: 0x123456 appears as 1193046 and 0xABCDEF as 11259375.
    const std::string fonts =
        "[FONTS]\r\n"
        "font_chat_name=Liberation Sans\r\nfont_chat_size=14\r\nfont_chat_color=1193046\r\n"
        "font_chat_style=0,3\r\n"
        "font_userslist_name=Arial Narrow\r\nfont_userslist_size=9\r\n"
        "font_userslist_color=11259375\r\nfont_userslist_style=1\r\n"
        "font_away_color=1\r\nfont_joinleave_color=2\r\nfont_private_to_color=3\r\n"
        "font_private_from_color=4\r\nfont_me_color=5\r\nfont_server_color=6\r\n"
        "font_errors_color=7\r\nfont_me_italic=1\r\n";
    // These keys are already in the default file and in this same order, so one text serves both
    // cases; the keys in the next string are not in it and get appended.
    const std::string guiKeys =
        "hide_taskbar=1\r\ninclude_time_before_name=1\r\nshow_connected_time=0\r\n"
        "always_on_top=1\r\nshow_send_button=0\r\nauto_height_game_area=0\r\n"
        "auto_jump_caret=1\r\n";
    const std::string guiNew =
        "keep_chat_logs=1\r\nattention_private_message=0\r\nattention_own_name=1\r\n"
        "attention_new_picture=0\r\nattention_voting=1\r\nauto_reconnect=0\r\n";
    const std::string lists =
        "music_packs=music1.dat, Music2.dat\r\n"
        "track1=intro.mod\r\ntrack2=x=y.xm\r\ntrack3=\r\n";
    // The sections whose keys the save does not set. They must come through with the text of the
    // default file.
    const std::string others =
        "[MAIN]\r\n[PROXY_PARAMS]\r\nuse_proxy=0\r\nproxy_server=\r\nproxy_port=3128\r\n"
        "proxy_username=\r\nproxy_password=\r\n"
        "[TCP_PARAMS]\r\nconnect_timeout=0\r\nread_timeout=-1\r\n";
    // One way to begin and the exact bytes expected after the save. The two results differ in
    // order alone: over the default file skin follows auto_jump_caret and mute_all stays last of
    // the switches, while in a file without the keys skin opens [GUI], mute_all comes before
    // mute_music and [LOGIN] stands right after [MAIN].
    const struct {
        const char* name;
        std::string start;  // empty: no file, the default file is written first
        std::string saved;
    } cases[] = {
        {"over the default file", "",
         others + fonts + "[GUI]\r\n" + guiKeys + "skin=Night\r\n" + guiNew +
             "[SOUNDS]\r\nmusic_volume=12\r\nsound_volume=34\r\nmute_music=0\r\nmute_sound=1\r\n"
             "mute_all=1\r\n" +
             lists + login},
        {"over a file without the keys", "[MAIN]\r\n",
         "[MAIN]\r\n" + login + fonts + "[GUI]\r\nskin=Night\r\n" + guiKeys + guiNew +
             "[SOUNDS]\r\nmusic_volume=12\r\nsound_volume=34\r\nmute_all=1\r\nmute_music=0\r\n"
             "mute_sound=1\r\n" +
             lists},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(FIni);
        // For the first case there is no file at this point, so the load below creates the default
        // one.
        if (!c.start.empty()) Put(FIni, c.start);
        TUserProfile p(FStore);
        p.Load("kep.ini");
        // Has to come after the load, which would otherwise replace these values with those of the
        // file.
        fill(p);
        ASSERT_TRUE(p.Save("kep.ini", false)) << p.LastSaveError();
        EXPECT_EQ(Get(FIni), c.saved);
    }
}

TEST_F(ProfileFiles, AShorterPlaylistEndsAtTheEmptyTrackAfterIt) {
    // Five tracks are on disk first, so the shorter list saved below leaves old entries behind its
    // end.
    Put(FIni, "[SOUNDS]\r\ntrack1=a\r\ntrack2=b\r\ntrack3=c\r\ntrack4=d\r\ntrack5=e\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    ASSERT_EQ(p.TrackCount(), 5);
    p.ClearTracks();
    p.AddTrack("x");
    p.AddTrack("y");
    p.Save("kep.ini", false);
    // Two tracks take track1 and track2, and track3 is emptied to end the list. A load stops
    // there, so the old "d" in track4 does no harm and the next store reads x and y.
    EXPECT_EQ(Value(FIni, "SOUNDS", "track2"), "y");
    EXPECT_EQ(Value(FIni, "SOUNDS", "track3"), "");
    EXPECT_EQ(Value(FIni, "SOUNDS", "track4"), "d");  // left as it was, past the end

    TUserProfile q(FStore);
    q.Load("kep.ini");
    EXPECT_EQ(q.Playlist, (std::vector<std::string>{"x", "y"}));

    // The store is used again with two tracks still in it, so the result also shows that a load
    // replaces the playlist and does not add to it.
    Put(FIni, "[SOUNDS]\r\ntrack1=a\r\ntrack2=  \r\ntrack3=c\r\n");  // blank ends it too
    q.Load("kep.ini");
    EXPECT_EQ(q.Playlist, std::vector<std::string>{"a"});
}

TEST_F(ProfileFiles, ASaveOfFiveThousandKeysWritesTheFileOnceAndALoadReadsItOnce) {
    TUserProfile p(FStore);
    p.Load("kep.ini");
    // 2500 tracks and 2500 login names make the five thousand keys; a save that wrote the file
    // once per key would be plainly visible in the count.
    for (int i = 0; i < 2500; ++i) p.AddTrack("track number " + std::to_string(i));
    for (int i = 0; i < 2500; ++i) p.LoginNames.push_back("user" + std::to_string(i));
    // Starts counting after the first load, because that load writes the default file and would
    // add to the number.
    test::TWriteCounter writes(FStore, "kep.ini");
    p.Save("kep.ini", false);
    EXPECT_EQ(writes.Count(), 1);

    TUserProfile q(FStore);
    // Created just before the load, so the count covers this one read of the settings.
    test::TReadCounter reads(FStore, "kep.ini");
    q.Load("kep.ini");
    EXPECT_EQ(reads.Count(), 1);
    EXPECT_EQ(q.TrackCount(), 2500);
    // The last entry is checked because a list cut short would still have the right beginning.
    EXPECT_EQ(q.Track(2499), "track number 2499");
}

TEST_F(ProfileFiles, NumberedListsEndAtTheFirstGapAndServersKeepFileOrder) {
    Put(FIni,
        "[LOGINNAMES]\r\nuser1=ann\r\nUSER2=\r\nuser4=dan\r\n"
        "[SERVERIPS]\r\n  Zeta  = 127.0.0.1:7002 \r\nalpha=127.0.0.1:7000\r\n"
        "alpha=127.0.0.1:9999\r\nmid=\r\n"
        "[LOGIN]\r\ncurrent_server_ipname= Zeta \r\nusername=ann\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    // user3 is missing, so the list ends there and dan under user4 is not reached. An empty login
    // name is kept, unlike an empty track, which ends the playlist. USER2 is found despite its
    // capitals.
    EXPECT_EQ(p.LoginNames, (std::vector<std::string>{"ann", ""}));  // an empty value counts
    // Server names are the keys of the section, trimmed and in file order. The second alpha line
    // adds nothing, so the first address stays. mid has no address but keeps an empty entry, so
    // that the name and the address at one index belong together.
    EXPECT_EQ(p.ServerNames, (std::vector<std::string>{"Zeta", "alpha", "mid"}));
    EXPECT_EQ(p.ServerAddresses,
              (std::vector<std::string>{"127.0.0.1:7002", "127.0.0.1:7000", ""}));
    EXPECT_EQ(p.CurrentServer, "Zeta");
    EXPECT_EQ(p.UserName, "ann");
}

TEST_F(ProfileFiles, SkinColoursComeFromTheSkinsColourFile) {
    fs::create_directories(FStore + "skins");
    Put(FStore + "skins/Blue.ini", "[colours]\r\nPanel= #ff0000 \r\ntext=garbage!\r\n");
    // A colour file with an empty base name: it would be picked up if an empty skin name were
    // simply joined with the extension. The loop below checks that it is not.
    Put(FStore + "skins/.ini", "[COLOURS]\r\npanel=#00FF00\r\n");
    // Built but not loaded, so it holds the built-in colours that the tests compare with.
    const TUserProfile built(FStore);

    Put(FIni, "[GUI]\r\nskin=Blue\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    // #ff0000 is pure red, and red sits in the lowest byte, so the value is 255.
    EXPECT_EQ(p.PanelColor, 255u);
    // A colour that is there but unreadable becomes 0, while one that is missing, such as dkpanel,
    // keeps its built-in value.
    EXPECT_EQ(p.TextColor, 0u);
    EXPECT_EQ(p.DkPanelColor, built.DkPanelColor);
    EXPECT_EQ(p.WinnerColor, built.WinnerColor);
    EXPECT_EQ(Get(FStore + "skins/Blue.ini"), "[colours]\r\nPanel= #ff0000 \r\ntext=garbage!\r\n");

    // No skin, a skin without a colour file and a name with a path in it all end in the built-in
    // colours.
    for (const char* skin : {"", "Missing", "../store/skins/Blue"}) {
        Put(FIni, std::string("[GUI]\r\nskin=") + skin + "\r\n");
        TUserProfile q(FStore);
        q.Load("kep.ini");
        EXPECT_EQ(q.PanelColor, built.PanelColor) << skin;
        EXPECT_EQ(q.ContentColor, built.ContentColor) << skin;
    }
}

TEST_F(ProfileFiles, ASkinChosenWhileRunningReadsItsColoursAndNoSkinTheDefaults) {
    fs::create_directories(FStore + "skins");
    Put(FStore + "skins/Blue.ini", "[COLOURS]\r\npanel=#ff0000\r\n");
    Put(FStore + "skins/Green.ini", "[COLOURS]\r\npanel=#00ff00\r\ncontent=#0000ff\r\n");
    const TUserProfile built(FStore);
    Put(FIni, "[GUI]\r\nskin=Blue\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    ASSERT_EQ(p.PanelColor, 255u);
    p.Skin = "Green";
    // Reads the colours for whatever Skin holds at this moment, so the name has to be set first.
    p.ReadSkinColours();
    EXPECT_EQ(p.PanelColor, 0x00FF00u);
    // Blue at full strength ends up in the highest byte. The green of the panel could not show the
    // byte order, since it is in the middle either way.
    EXPECT_EQ(p.ContentColor, 0xFF0000u);
    EXPECT_EQ(p.TextColor, built.TextColor);  // a colour the file lacks is the default
    // Without a skin the colours have to go back to the built-in ones and not stay at those of
    // Green, which was read last.
    p.Skin.clear();
    p.ReadSkinColours();
    EXPECT_EQ(p.PanelColor, built.PanelColor);
    EXPECT_EQ(p.ContentColor, built.ContentColor);
}

TEST_F(ProfileFiles, ShippedSkinsKeepTheirColoursInTheProgramFolder) {
    // A skin of the program folder whose colour file the store has no copy of.
    const std::string skin = "ShippedTest" + std::to_string(::getpid());
    // The program folder lies outside the temporary root and is shared by the test processes. The
    // process number in the name keeps two of them that run at once from using the same file.
    const std::string shipped = ProgramDataFolder() + "skins/" + skin + ".ini";
    fs::create_directories(ProgramDataFolder() + "skins");
    Put(shipped, "[COLOURS]\r\npanel=#102030\r\n");
    // Removes the file when the test ends, also when a failed assertion leaves it early; the
    // tear-down clears the temporary root and would not reach this file.
    struct TRemove {
        std::string Path;
        ~TRemove() { fs::remove(Path); }
    } cleanup{shipped};

    Put(FIni, "[GUI]\r\nskin=" + skin + "\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    EXPECT_EQ(p.SkinColourFileName(), shipped);
    EXPECT_EQ(p.PanelColor, 0x302010u);

    // The store's own file comes first.
    fs::create_directories(FStore + "skins");
    Put(FStore + "skins/" + skin + ".ini", "[COLOURS]\r\npanel=#000080\r\n");
    TUserProfile q(FStore);
    q.Load("kep.ini");
    EXPECT_EQ(q.SkinColourFileName(), FStore + "skins/" + skin + ".ini");
    EXPECT_EQ(q.PanelColor, 0x800000u);
}

TEST_F(ProfileFiles, UnwritableFolderGoesThroughThePromptsAndLosesNothing) {
    // A regular file where the path needs a folder makes each access below it fail with "Not a
    // directory", for the superuser too, which missing permissions would not.
    const fs::path blocker = FRoot / "blocker";
    Put(blocker.string(), "a regular file where a folder should be");
    const std::string bad = blocker.string() + "/";
    const std::string good = (FRoot / "good").string();
    fs::create_directories(good);

    TUserProfile p(bad);
    Attach(p);
    p.Load("kep.ini");  // the creation prompt, answered No
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(FPrompts[0],
              "Error while creating " + bad +
                  "kep.ini with message: \r\n\"Cannot write the file \"" + bad +
                  "kep.ini\": Not a directory\"\r\nDo you want to change folder for saving?");
    // After a No the store runs on the read defaults: 255, and not the 156 of the default file
    // that could not be written.
    EXPECT_EQ(p.MusicVolume, 255);

    p.UserName = "alice";
    p.Password = "pw-secret";
    p.RememberPassword = true;
    p.Playlist = {"a.mod", "b.ogg"};
    p.MusicVolume = 77;
    // A snapshot to show that neither a failed save nor a change of folder alters a field.
    const std::string before = Fields(p);

    // No callbacks: every question answers No, and the save just ends.
    {
        // A second store without callbacks, and with the prompt flag set, so that the save does
        // reach its questions.
        TUserProfile silent(bad);
        silent.Password = "pw-secret";
        EXPECT_NO_THROW(silent.Save("kep.ini", true));
        EXPECT_EQ(silent.StoreFolder, bad);
    }

    // Without the prompt flag only the creation prompt is shown.
    FPrompts.clear();
    // kep.ini does not exist, so the save first tries to create the default file, and that attempt
    // asks its own question whatever the flag says.
    p.Save("kep.ini", false);
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(FPrompts[0].rfind("Error while creating ", 0), 0u);

    // Yes, then a cancelled folder choice.
    FPrompts.clear();
    // The first answer declines the creation prompt and the second accepts the save prompt. No
    // folder is scripted, so the browser cancels and the store stays where it was.
    FAnswers = {false, true};
    p.Save("kep.ini", true);
    ASSERT_EQ(FPrompts.size(), 2u);
    EXPECT_EQ(FBrowsed, 1);
    EXPECT_EQ(p.StoreFolder, bad);
    EXPECT_EQ(Fields(p), before);

    // Yes, and a folder: the save goes there.
    FPrompts.clear();
    FAnswers = {false, true};
    // The folder is given without its slash; the store adds it, as the check of StoreFolder below
    // shows.
    FFolders = {good};
    p.Save("kep.ini", true);
    ASSERT_EQ(FPrompts.size(), 2u);
    EXPECT_EQ(FPrompts[1],
              "Error while saving kep.ini to folder " + bad +
                  " with message: \r\n\"Cannot read the file \"" + bad +
                  "kep.ini\": Not a directory\"\r\nDo you want to change folder for saving?");
    // The prompts quote the error message, so they are searched for the password as well.
    for (const std::string& text : FPrompts) EXPECT_EQ(text.find("pw-secret"), std::string::npos);
    EXPECT_EQ(p.StoreFolder, good + "/");
    EXPECT_EQ(Fields(p), before);

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Kep\\config", false));
    EXPECT_EQ(registry.ReadString("StoreFolder"), good + "/");

    // Built without a folder, so it has to look one up, and finds the choice stored by the save
    // above. Comparing all fields also covers the password, which went through its protected form
    // on the way.
    TUserProfile next;  // the next start finds the folder in the registry
    EXPECT_EQ(next.StoreFolder, good + "/");
    next.Load("kep.ini");
    EXPECT_EQ(Fields(next), before);
    EXPECT_EQ(Value(good + "/kep.ini", "TCP_PARAMS", "read_timeout"), "-1");  // default lines
}

TEST_F(ProfileFiles, AFolderChosenAfterAFailedSaveStartsFromTheOldFile) {
    // As root no permission stops a write. A name too long for a temporary file beside it
    // does: the old kep.ini is a link to such a name, readable but not replaceable.
    const std::string longName = (FRoot / std::string(250, 'L')).string();
    // The limit on a file name is commonly 255 bytes, so 250 letters leave five for whatever a
    // temporary name adds. Put writes the file directly and does not need such a name.
    Put(longName,
        "[MAIN]\r\nignoredusers_Bob=joe,ann\r\n[PROXY_PARAMS]\r\nproxy_server=127.0.0.1\r\n"
        "[SOUNDS]\r\nmusic_volume=99\r\n");
    fs::create_symlink(longName, FIni);
    // Tries a real write first, since the limit depends on the file system. If it succeeds, a save
    // could not be made to fail this way and the test is skipped.
    try {
        TIniFile(FIni).WriteString("MAIN", "probe", "1");
        GTEST_SKIP() << "this file system accepts the long temporary name";
    } catch (const Exception&) {}
    const std::string moved = (FRoot / "moved").string();
    fs::create_directories(moved);

    TUserProfile p(FStore);
    Attach(p);
    p.Load("kep.ini");
    EXPECT_EQ(p.MusicVolume, 99);
    p.UserName = "alice";
    // One answer is enough: the old kep.ini can be read, so there is no creation prompt before the
    // save prompt.
    FAnswers = {true};
    FFolders = {moved};
    p.Save("kep.ini", true);
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(FPrompts[0].rfind("Error while saving kep.ini to folder " + FStore, 0), 0u);

    const std::string copy = moved + "/kep.ini";
    // Keys the store does not own arrive in the new folder, and the volume is 99 and not 156, so
    // the copy began as the old file and not as the default text. The new user name was then
    // written on top.
    EXPECT_EQ(Value(copy, "MAIN", "ignoredusers_Bob"), "joe,ann");
    EXPECT_EQ(Value(copy, "PROXY_PARAMS", "proxy_server"), "127.0.0.1");
    EXPECT_EQ(Value(copy, "SOUNDS", "music_volume"), "99");
    EXPECT_EQ(Value(copy, "LOGIN", "username"), "alice");
    EXPECT_EQ(Get(longName).find("alice"), std::string::npos);  // the old file as it was
}

TEST_F(ProfileFiles, PasswordsAreStoredProtectedOnly) {
    const std::string key = (FRoot / "config" / "Kep" / "user.key").string();
    {
        TUserProfile p(FStore);
        p.Save("kep.ini", false);  // no password: no key is needed
        EXPECT_EQ(Value(FIni, "LOGIN", "password"), "");
        // The key file is made when a password first needs protecting, not by a save without one.
        EXPECT_FALSE(fs::exists(key));
        p.Password = "hunter2-secret";
        p.Save("kep.ini", false);
    }
    EXPECT_EQ(Get(FIni).find("hunter2"), std::string::npos);
    const std::string stored = Value(FIni, "LOGIN", "password");
    EXPECT_TRUE(LooksProtected(stored)) << stored;
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // Access for the owner alone. The mask drops the bits for the file type, which st_mode holds
    // too.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TUserProfile q(FStore);
    // A separate store, so the password can have come from the file and the key and not from
    // memory.
    q.Load("kep.ini");
    EXPECT_EQ(q.Password, "hunter2-secret");
}

TEST_F(ProfileFiles, APlainPasswordIsTakenAndWrittenBackProtected) {
    // The value is plain text with spaces around it; the load trims them and takes the text as the
    // password.
    Put(FIni, "[LOGIN]\r\npassword= plain-pass \r\nremember_password=1\r\n");
    TUserProfile p(FStore);
    p.Load("kep.ini");
    EXPECT_EQ(p.Password, "plain-pass");
    EXPECT_TRUE(p.RememberPassword);
    // The password has not changed since the load, yet this save replaces the plain text in the
    // file with the protected form.
    p.Save("kep.ini", false);
    EXPECT_EQ(Get(FIni).find("plain-pass"), std::string::npos);
    EXPECT_TRUE(LooksProtected(Value(FIni, "LOGIN", "password")));
    TUserProfile q(FStore);
    q.Load("kep.ini");
    EXPECT_EQ(q.Password, "plain-pass");

    // The engine's proxy password goes through the same two functions.
    EXPECT_EQ(PasswordFromValue("proxy-plain"), "proxy-plain");
    // Protecting and reading back has to return the same text. Plain text passes through the
    // reading function unchanged, as the line above shows.
    EXPECT_EQ(PasswordFromValue(PasswordToValue("proxy pw")), "proxy pw");
    EXPECT_EQ(PasswordToValue(""), "");
    EXPECT_EQ(PasswordFromValue(""), "");
}

TEST_F(ProfileFiles, APasswordThatDoesNotUnprotectIsKeptInTheFile) {
    const std::string key = (FRoot / "config" / "Kep" / "user.key").string();
    // Also creates the key file in this home, which is read into ownKey a few lines further on.
    std::string damaged = ProtectText("secret");
    // Replaces one character with another that is sure to differ: an a becomes b, and anything
    // else becomes a. Both are hexadecimal digits, so the text keeps its form and its length.
    damaged[10] = damaged[10] == 'a' ? 'b' : 'a';
    const std::string ofAnotherKey = ProtectText("other secret");
    const std::string ownKey = Get(key);
    for (const std::string& hex : {damaged, ofAnotherKey}) {
        Put(FIni, "[LOGIN]\r\nusername=ann\r\npassword=" + hex + "\r\nremember_password=1\r\n");
        // For the second text the key itself is exchanged for another of the right length, 32
        // bytes. The first text is tried before that, under its own key, so there the damage alone
        // is the cause.
        if (hex == ofAnotherKey) Put(key, std::string(32, 'o'));
        TUserProfile p(FStore);
        ASSERT_NO_THROW(p.Load("kep.ini"));
        EXPECT_EQ(p.Password, "");
        EXPECT_EQ(p.UserName, "ann");
        EXPECT_TRUE(p.RememberPassword);
        p.Save("kep.ini", false);
        // The password field is empty, but the save must not take that as a wish to clear it: the
        // stored text goes back unchanged and can be read again once its key returns.
        EXPECT_EQ(Value(FIni, "LOGIN", "password"), hex);
    }
    // The file still holds the second text from the last pass of the loop, so with the old key
    // back it gives "other secret".
    Put(key, ownKey);
    TUserProfile back(FStore);
    back.Load("kep.ini");
    EXPECT_EQ(back.Password, "other secret");
}

TEST_F(ProfileFiles, ABrokenKeyFileFailsTheLoadClearlyAndKeepsTheStoredPassword) {
    const std::string key = (FRoot / "config" / "Kep" / "user.key").string();
    {
        TUserProfile p(FStore);
        p.UserName = "ann";
        p.Password = "secret";
        p.MusicVolume = 42;
        p.Skin = "Blue";
        p.Save("kep.ini", false);
    }
    const std::string stored = Value(FIni, "LOGIN", "password");
    // Ten bytes where the key has to be 32. Unlike a password that does not unprotect, which loads
    // as empty, a key file of the wrong length makes the load throw.
    Put(key, "0123456789");

    TUserProfile p(FStore);
    Attach(p);
    try {
        p.Load("kep.ini");
        FAIL() << "no error";
    } catch (const Exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(key), std::string::npos) << text;
        EXPECT_NE(text.find("10 bytes instead of 32"), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
    // Everything else was read.
    EXPECT_EQ(p.UserName, "ann");
    EXPECT_EQ(p.MusicVolume, 42);
    EXPECT_EQ(p.Skin, "Blue");
    EXPECT_EQ(p.Password, "");

    // No new password was typed, so this save needs no key and keeps the stored text.
    p.Save("kep.ini", false);
    EXPECT_EQ(Value(FIni, "LOGIN", "password"), stored);

    p.Password = "typed-again";
    p.UserName = "changed";
    // Now a password has to be protected, which the key file does not allow. That is found out
    // before the file is written, so the changed user name is not saved either and "ann" stays.
    p.Save("kep.ini", true);  // fails before any write
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_NE(FPrompts[0].find("user.key"), std::string::npos) << FPrompts[0];
    EXPECT_EQ(FPrompts[0].find("typed-again"), std::string::npos);
    EXPECT_EQ(Value(FIni, "LOGIN", "password"), stored);
    EXPECT_EQ(Value(FIni, "LOGIN", "username"), "ann");
    EXPECT_EQ(Get(FIni).find("typed-again"), std::string::npos);
    // The key file is left as it is: a new key in its place would make the stored password
    // unreadable for good.
    EXPECT_EQ(Get(key), "0123456789");
}

TEST_F(ProfileFiles, StoreFolderFallsBackToTheDataFolderAndCreatesIt) {
    const std::string data = (FRoot / "data" / "Kep").string() + "/";
    EXPECT_FALSE(fs::exists(data));
    // Built with no folder and nothing in the registry: the constructor settles on the data folder
    // and creates it at once, before a load.
    TUserProfile p;
    EXPECT_EQ(p.StoreFolder, data);
    EXPECT_TRUE(fs::is_directory(data));
    p.Load("kep.ini");
    EXPECT_EQ(Get(data + "kep.ini"), kDefaultFile);

    // A relative or empty value would depend on the working folder: passed over.
    for (const char* value : {"relative/store/", ""}) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Kep\\config", true));
        registry.WriteString("StoreFolder", value);
        // The data folder is returned for both values, so a stored path is used only when it is
        // absolute.
        EXPECT_EQ(TUserProfile::LocateStoreFolder(), data) << value;
    }
}

TEST_F(ProfileFiles, ARegistryValueIsTheFolderWithOrWithoutItsDelimiter) {
    const std::string folder = (FRoot / "mine").string();
    fs::create_directories(folder);
    // The same folder written both ways has to lead to the same store.
    for (const std::string& value : {folder, folder + "/"}) {
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey("\\Software\\Kep\\config", true));
            registry.WriteString("StoreFolder", value);
        }
        TUserProfile p;
        EXPECT_EQ(p.StoreFolder, folder + "/") << value;
        std::vector<std::string> errors;
        // Collects what the store reports; a folder that serves must not cause a report in either
        // spelling.
        p.OnError = [&](const std::string& text) { errors.push_back(text); };
        p.Load("kep.ini");
        p.Save("kep.ini", false);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(Get(folder + "/kep.ini").starts_with("[MAIN]")) << value;
        // Joined without a slash the path would be minekep.ini in the parent folder, the sign of a
        // missing delimiter.
        EXPECT_FALSE(fs::exists(folder + "kep.ini")) << "never beside the folder";
        EXPECT_FALSE(fs::exists(FRoot / "data" / "Kep"));
    }
}

TEST_F(ProfileFiles, AStoreFolderThatCannotServeIsReportedAndNothingGoesElsewhere) {
    const fs::path missing = FRoot / "unplugged" / "store";
    const fs::path file = FRoot / "a file";
    Put(file.string(), "not a folder");
    // A folder to store in the registry and a phrase the reported error has to contain.
    struct TCase {
        fs::path folder;
        const char* says;
    };
    std::vector<TCase> cases = {{missing, "cannot be found"}, {file, "is not a folder"}};
    const fs::path locked = FRoot / "locked";
    if (::geteuid() != 0) {  // the superuser writes anywhere
        fs::create_directory(locked);
        // Read and search without write, so the folder can be found and listed but takes no file.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({locked, "cannot be written"});
    }
    for (const TCase& c : cases) {
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey("\\Software\\Kep\\config", true));
            registry.WriteString("StoreFolder", c.folder.string());
        }
        TUserProfile p;
        std::vector<std::string> errors;
        // The callback can be set only after the constructor has looked at the folder, so a
        // problem found there has to wait until it can be reported.
        p.OnError = [&](const std::string& text) { errors.push_back(text); };
        p.Load("kep.ini");
        p.UserName = "ann";
        p.Save("kep.ini", false);
        // One report for the load and the save together, so the user is not told the same thing
        // twice.
        ASSERT_EQ(errors.size(), 1u) << c.folder;
        EXPECT_NE(errors[0].find("\"" + c.folder.string() + "/\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(fs::exists(missing)) << "not made behind the user's back";
        EXPECT_EQ(Get(file.string()), "not a folder");
        EXPECT_FALSE(fs::exists(FRoot / "data" / "Kep")) << "nor written elsewhere";
        EXPECT_FALSE(fs::exists(FRoot / "unpluggedkep.ini"));
    }
    std::error_code ec;
    // Gives back the right to write, so that the tear-down can remove the folder. The error code
    // covers a run as superuser, in which the folder was not made.
    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add, ec);
}

TEST_F(ProfileFiles, ChangeStoreFolderRemembersTheChoice) {
    TUserProfile p(FStore);
    EXPECT_FALSE(p.ChangeStoreFolder());  // no folder browser
    Attach(p);
    EXPECT_FALSE(p.ChangeStoreFolder());  // cancelled
    EXPECT_EQ(p.StoreFolder, FStore);
    // Neither of the two failed attempts may leave a registry key behind; with false the key is
    // opened only if it exists.
    EXPECT_FALSE(TRegistry().OpenKey("\\Software\\Kep\\config", false));

    const std::string chosen = (FRoot / "chosen").string();
    // The first choice has blanks and a tab around it, the second a slash at the end. Both have to
    // come out as the same folder with one slash.
    FFolders = {"  " + chosen + " \t", chosen + "/"};
    EXPECT_TRUE(p.ChangeStoreFolder());
    EXPECT_EQ(p.StoreFolder, chosen + "/");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Kep\\config", false));
    EXPECT_EQ(registry.ReadString("StoreFolder"), chosen + "/");
    // Choosing the folder already in use counts as a success too.
    EXPECT_TRUE(p.ChangeStoreFolder());
    EXPECT_EQ(p.StoreFolder, chosen + "/");  // a trailing delimiter is not doubled
    EXPECT_EQ(TUserProfile().StoreFolder, chosen + "/");
}

TEST_F(ProfileFiles, CreateDefaultFileOffersAnotherFolderUnderTheSameName) {
    const fs::path blocker = FRoot / "blocker";
    Put(blocker.string(), "x");
    const std::string other = (FRoot / "other").string();
    fs::create_directories(other);
    TUserProfile p(blocker.string() + "/");
    Attach(p);
    FAnswers = {true};
    FFolders = {other};
    // Takes a full path, unlike Load and Save. After the Yes it keeps the file name custom.ini,
    // puts the chosen folder in front and makes that the store folder.
    EXPECT_TRUE(p.CreateDefaultFile(blocker.string() + "/custom.ini"));
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(Get(other + "/custom.ini"), kDefaultFile);
    EXPECT_EQ(p.StoreFolder, other + "/");

    FPrompts.clear();
    FAnswers = {true};  // Yes, then the browser is cancelled
    // The path given still decides where the file goes, so the call fails again although the store
    // has moved to a folder that works.
    EXPECT_FALSE(p.CreateDefaultFile(blocker.string() + "/custom.ini"));
    EXPECT_EQ(FPrompts.size(), 1u);
}

}  // namespace
}  // namespace kep
