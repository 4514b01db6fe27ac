/*
 * Ties keys of kep.ini to members of TUserProfile through one constant table, and lists the
 * sections of the default file in a second array. Both are handed out as spans over static
 * storage, so a caller may keep them as long as the program runs. A row gives section, key and
 * member, then the value for a missing key, the default file's text and the late flag; fields left
 * off the end take the defaults in TSetting.
 */
#include "uUserProfile_settings.h"

namespace kep {

namespace {

using P = TUserProfile;
constexpr TOwnSetting kOwn;
// Just its being non-null matters: DefaultFileText tests the pointer, then writes four lines from
// a fresh TFont and ignores this text.
constexpr const char* kFontDefaults = "";  // a font's default lines come from TFont

// The fourth and fifth fields are independent: font_me_italic reads as 1 when the key is absent,
// while the default file writes 0.
const TSetting kSettings[] = {
    {"LOGIN", "username", &P::UserName},
    {"LOGIN", "password", kOwn},
    {"LOGIN", "remember_password", &P::RememberPassword, 0},
    {"LOGINNAMES", "user", kOwn},  // user1, user2, ...
    {"LOGIN", "current_server_ipname", &P::CurrentServer},
    {"SERVERIPS", "", kOwn},  // every key a server name

    {"FONTS", "font_chat", &P::ChatFont, 0, kFontDefaults},
    {"FONTS", "font_userslist", &P::UsersListFont, 0, kFontDefaults},
    {"FONTS", "font_away_color", &P::AwayColor, static_cast<int>(kDefaultAwayColor), "8388608"},
    {"FONTS", "font_joinleave_color", &P::JoinLeaveColor, 0, "8421504"},
    {"FONTS", "font_private_to_color", &P::PrivateToColor, 0, "16744576"},
    {"FONTS", "font_private_from_color", &P::PrivateFromColor, 0, "32768"},
    {"FONTS", "font_me_color", &P::MeColor, 0, "10223772"},
    {"FONTS", "font_server_color", &P::ServerColor, 0, "8421504"},
    {"FONTS", "font_errors_color", &P::ErrorsColor, 0, "255"},
    {"FONTS", "font_me_italic", &P::MeItalic, 1, "0"},

    {"GUI", "skin", &P::Skin},  // a file name, never a path: Load checks it
    {"GUI", "hide_taskbar", &P::HideTaskbar, 0, "0"},
    {"GUI", "include_time_before_name", &P::IncludeTimeBeforeName, 0, "0"},
    {"GUI", "show_connected_time", &P::ShowConnectedTime, 0, "0"},
    {"GUI", "always_on_top", &P::AlwaysOnTop, 0, "0"},
    {"GUI", "show_send_button", &P::ShowSendButton, 0, "1"},
    {"GUI", "auto_height_game_area", &P::AutoHeightGameArea, 1, "0"},
    {"GUI", "auto_jump_caret", &P::AutoJumpCaret, 1, "1"},
    {"GUI", "keep_chat_logs", &P::KeepChatLogs, 0},
    {"GUI", "attention_private_message", &P::AttentionPrivateMessage, 1},
    {"GUI", "attention_own_name", &P::AttentionOwnName, 1},
    {"GUI", "attention_new_picture", &P::AttentionNewPicture, 1},
    {"GUI", "attention_voting", &P::AttentionVoting, 1},
    {"GUI", "auto_reconnect", &P::AutoReconnect, 1},

    {"SOUNDS", "music_volume", &P::MusicVolume, 255, "156"},
    {"SOUNDS", "sound_volume", &P::SoundVolume, 255, "255"},
    {"SOUNDS", "mute_all", &P::MuteAll, 0, "0", true},
    {"SOUNDS", "mute_music", &P::MuteMusic, 0, "0"},
    {"SOUNDS", "mute_sound", &P::MuteSound, 0, "0"},
    {"SOUNDS", "music_packs", kOwn},  // file names, ", " between them
    {"SOUNDS", "track", kOwn},  // track1, track2, ... and an empty one after the last
};

// A section missing here would drop its rows from the default file. LOGIN, LOGINNAMES and
// SERVERIPS have no row with a file text, so they come out as bare headers.
const char* const kDefaultFileSections[] = {"FONTS", "GUI",        "SOUNDS",
                                            "LOGIN", "LOGINNAMES", "SERVERIPS"};

}  // namespace

std::span<const TSetting> Settings() { return kSettings; }

std::span<const char* const> DefaultFileSections() { return kDefaultFileSections; }

}  // namespace kep
