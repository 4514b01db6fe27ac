#pragma once
// Every picture of the designed look with its design size in device-independent pixels.
// The generator (tools/assets) draws each at twice this size; the build reads the names
// from this table (one entry a line, as below) to list the generated files, so a picture
// is added here and nowhere else. Skin entries come in the order a skin is loaded.
// A strip is stretched by the window along one side: only its other side is fixed.
#include <array>
#include <string_view>

namespace kep::ui {

enum class TLookKind {
    Skin,  // a skin pack entry
    Logo,  // in every skin pack too, read by the about box
    Extra,  // ours only: rank and update pictures
};

enum class TStretch { None, Horizontal, Vertical };

struct TLookEntry {
    std::string_view Name;
    int Width;
    int Height;
    TLookKind Kind;
    TStretch Stretch;
};

// The ratio the generator draws at and the designed resources show at.
constexpr int kLookScale = 2;

using enum TLookKind;
using enum TStretch;

// clang-format off
inline constexpr std::array kLookEntries{
    TLookEntry{"panel_top_left.bmp", 186, 100, Skin, None},
    TLookEntry{"panel_top_middle.bmp", 8, 100, Skin, Horizontal},
    TLookEntry{"panel_top_right.bmp", 466, 100, Skin, None},
    TLookEntry{"panel_buttons.bmp", 8, 15, Skin, Horizontal},
    TLookEntry{"bevel_lt.bmp", 22, 22, Skin, None},
    TLookEntry{"bevel_rt.bmp", 22, 22, Skin, None},
    TLookEntry{"bevel_lb.bmp", 23, 23, Skin, None},
    TLookEntry{"bevel_rb.bmp", 23, 23, Skin, None},
    TLookEntry{"bevel_top.bmp", 8, 22, Skin, Horizontal},
    TLookEntry{"bevel_bottom.bmp", 8, 23, Skin, Horizontal},
    TLookEntry{"bevel_left.bmp", 23, 8, Skin, Vertical},
    TLookEntry{"bevel_right.bmp", 23, 8, Skin, Vertical},
    TLookEntry{"panel_title_left.bmp", 12, 26, Skin, None},
    TLookEntry{"panel_title_middle.bmp", 8, 26, Skin, Horizontal},
    TLookEntry{"panel_title_right.bmp", 12, 26, Skin, None},
    TLookEntry{"timer.bmp", 50, 36, Skin, None},
    TLookEntry{"bt_back_active.bmp", 134, 24, Skin, None},
    TLookEntry{"bt_back_inactive.bmp", 134, 24, Skin, None},
    TLookEntry{"bt_back_pushed.bmp", 134, 24, Skin, None},
    TLookEntry{"bt_back_mask.bmp", 134, 24, Skin, None},
    TLookEntry{"bt_refresh_active.bmp", 96, 24, Skin, None},
    TLookEntry{"bt_refresh_inactive.bmp", 96, 24, Skin, None},
    TLookEntry{"bt_refresh_pushed.bmp", 96, 24, Skin, None},
    TLookEntry{"bt_refresh_mask.bmp", 96, 24, Skin, None},
    TLookEntry{"bt_next_active.bmp", 128, 24, Skin, None},
    TLookEntry{"bt_next_inactive.bmp", 128, 24, Skin, None},
    TLookEntry{"bt_next_pushed.bmp", 128, 24, Skin, None},
    TLookEntry{"bt_next_mask.bmp", 128, 24, Skin, None},
    TLookEntry{"bt_settings_active.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_settings_inactive.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_settings_pushed.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_settings_mask.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_myinfo_active.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_myinfo_inactive.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_myinfo_pushed.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_myinfo_mask.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_about_active.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_about_inactive.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_about_pushed.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_about_mask.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_quit_active.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_quit_inactive.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_quit_pushed.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_quit_mask.bmp", 115, 16, Skin, None},
    TLookEntry{"bt_minimize_active.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_minimize_inactive.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_minimize_pushed.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_minimize_mask.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_maximize_active.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_maximize_inactive.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_maximize_pushed.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_maximize_mask.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_close_active.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_close_inactive.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_close_pushed.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_close_mask.bmp", 18, 15, Skin, None},
    TLookEntry{"bt_send_active.bmp", 70, 28, Skin, None},
    TLookEntry{"bt_send_inactive.bmp", 70, 28, Skin, None},
    TLookEntry{"bt_send_pushed.bmp", 70, 28, Skin, None},
    TLookEntry{"bt_send_mask.bmp", 70, 28, Skin, None},
    TLookEntry{"bt_send_disabled.bmp", 70, 28, Skin, None},
    TLookEntry{"logo.bmp", 240, 80, Logo, None},
    TLookEntry{"rank_0.bmp", 16, 16, Extra, None},
    TLookEntry{"rank_1.bmp", 16, 16, Extra, None},
    TLookEntry{"rank_2.bmp", 16, 16, Extra, None},
    TLookEntry{"rank_3.bmp", 16, 16, Extra, None},
    TLookEntry{"rank_4.bmp", 16, 16, Extra, None},
    TLookEntry{"rank_5.bmp", 16, 16, Extra, None},
    TLookEntry{"update_1.bmp", 56, 36, Extra, None},
    TLookEntry{"update_2.bmp", 22, 22, Extra, None},
    TLookEntry{"update_3.bmp", 340, 100, Extra, None},
    TLookEntry{"update_4.bmp", 64, 56, Extra, None},
    TLookEntry{"update_5.bmp", 56, 36, Extra, None},
    TLookEntry{"update_6.bmp", 56, 36, Extra, None},
};
// clang-format on

// The program icon's sizes (square, PNG).
inline constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};

inline constexpr const TLookEntry* FindLookEntry(std::string_view name) {
    for (const TLookEntry& e : kLookEntries)
        if (e.Name == name) return &e;
    return nullptr;
}

}  // namespace kep::ui
