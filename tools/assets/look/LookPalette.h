/*
 * Holds a look's colours in one plain struct, with a builder for a light and a dark look. Drawing
 * code receives the finished palette by const reference, reads its colours and tests Dark where
 * the two looks need different choices. The builders assign the colours one by one, and a colour
 * left out stays an invalid QColor, so a new field needs a line in both. The hex values are
 * 0xRRGGBB and come out opaque, since fromRgb ignores alpha.
 */
#pragma once
// The colours a look is drawn in: the six skin colours and the shades our pictures use.
#include <QColor>

namespace kep::look {

struct TPalette {
    // the skin colours (the .ini beside a pack holds these)
    QColor Panel, DkPanel, Content, Text, Text2, Winner;
    // title area
    QColor TitleTop, TitleBottom, Strip, StripBottom, Edge, Accent, AccentTop;
    // buttons: inactive, active (lit), pushed
    QColor ButtonTop, ButtonBottom, ButtonBorder, ButtonText;
    QColor ActiveTop, ActiveBottom, ActiveBorder, ActiveText;
    // Runs dark to light, the reverse of the active pair in both looks, so a pushed button seems
    // pressed in.
    QColor PushedTop, PushedBottom;
    QColor CloseTop, CloseBottom;  // the lit close box
    QColor DisabledFill, DisabledBorder, DisabledText;
    // Highlight has to be lighter than Panel and Shadow darker, or raised and sunken edges swap.
    QColor Highlight;  // the light line along raised edges
    QColor Shadow;  // the dark line along sunken edges
    // Switches more than colours: the strength of translucent light and shade, and which field a
    // line or text takes, such as AccentTop for the logo's name when true.
    bool Dark = false;
};

inline TPalette ClassicPalette() {
    TPalette p;
    p.Panel = QColor::fromRgb(0xD4D2D1);
    p.DkPanel = QColor::fromRgb(0xB7B9BC);
    // DrawRanks and DrawUpdate have this value written out as a literal, so a change here does not
    // reach them.
    p.Content = QColor::fromRgb(0xEEEDED);
    p.Text = QColor::fromRgb(0x000000);
    p.Text2 = QColor::fromRgb(0x6E6E6E);
    p.Winner = QColor::fromRgb(0xFFFFDD);
    p.TitleTop = QColor::fromRgb(0xEFEEED);
    // Equals Panel here and in the dusk look, so the title's light fades out into the panel's
    // colour.
    p.TitleBottom = QColor::fromRgb(0xD4D2D1);
    p.Strip = QColor::fromRgb(0xC4C6C9);
    p.StripBottom = QColor::fromRgb(0xB3B5B9);
    p.Edge = QColor::fromRgb(0x8C9097);
    p.Accent = QColor::fromRgb(0x003873);
    p.AccentTop = QColor::fromRgb(0x2767A8);
    p.ButtonTop = QColor::fromRgb(0xFDFDFD);
    p.ButtonBottom = QColor::fromRgb(0xE3E2E1);
    p.ButtonBorder = QColor::fromRgb(0x9097A0);
    p.ButtonText = QColor::fromRgb(0x1B2430);
    p.ActiveTop = QColor::fromRgb(0x2D6DB0);
    p.ActiveBottom = QColor::fromRgb(0x003873);
    p.ActiveBorder = QColor::fromRgb(0x002650);
    p.ActiveText = QColor::fromRgb(0xFFFFFF);
    p.PushedTop = QColor::fromRgb(0x002A57);
    p.PushedBottom = QColor::fromRgb(0x12508F);
    p.CloseTop = QColor::fromRgb(0xD0574F);
    p.CloseBottom = QColor::fromRgb(0xA8322C);
    p.DisabledFill = QColor::fromRgb(0xDEDDDC);
    p.DisabledBorder = QColor::fromRgb(0xBBBCBE);
    p.DisabledText = QColor::fromRgb(0x9C9C9C);
    p.Highlight = QColor::fromRgb(0xFAFAFA);
    p.Shadow = QColor::fromRgb(0x9EA1A6);
    return p;
}

inline TPalette DuskPalette() {
    TPalette p;
    p.Panel = QColor::fromRgb(0x2D3138);
    p.DkPanel = QColor::fromRgb(0x22262C);
    p.Content = QColor::fromRgb(0x1C1F24);
    p.Text = QColor::fromRgb(0xE6E8EB);
    p.Text2 = QColor::fromRgb(0x9CA6B2);
    p.Winner = QColor::fromRgb(0x4A4526);
    p.TitleTop = QColor::fromRgb(0x3B4048);
    p.TitleBottom = QColor::fromRgb(0x2D3138);
    p.Strip = QColor::fromRgb(0x24282E);
    p.StripBottom = QColor::fromRgb(0x1D2025);
    p.Edge = QColor::fromRgb(0x0F1114);
    p.Accent = QColor::fromRgb(0x4F8FDB);
    p.AccentTop = QColor::fromRgb(0x7DB0EC);
    p.ButtonTop = QColor::fromRgb(0x474C55);
    p.ButtonBottom = QColor::fromRgb(0x383C44);
    p.ButtonBorder = QColor::fromRgb(0x17191D);
    p.ButtonText = QColor::fromRgb(0xE6E8EB);
    p.ActiveTop = QColor::fromRgb(0x4C8DDA);
    p.ActiveBottom = QColor::fromRgb(0x2A5FA6);
    p.ActiveBorder = QColor::fromRgb(0x163A6A);
    p.ActiveText = QColor::fromRgb(0xFFFFFF);
    p.PushedTop = QColor::fromRgb(0x1E4A85);
    p.PushedBottom = QColor::fromRgb(0x2F6AB5);
    p.CloseTop = QColor::fromRgb(0xC9544C);
    p.CloseBottom = QColor::fromRgb(0x9A2F2A);
    p.DisabledFill = QColor::fromRgb(0x33373D);
    p.DisabledBorder = QColor::fromRgb(0x262a2f);
    p.DisabledText = QColor::fromRgb(0x6C727A);
    p.Highlight = QColor::fromRgb(0x4A5059);
    p.Shadow = QColor::fromRgb(0x15171A);
    p.Dark = true;
    return p;
}

}  // namespace kep::look
