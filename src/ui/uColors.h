#pragma once
// Colours of the store (red in the low byte) as Qt colours, the designed colours that
// stand when no skin is set, and the tints and scroll bars the looks make of them.
#include "storage/uUserProfile.h"

#include <QColor>
#include <QString>

namespace kep::ui {

inline QColor ToQColor(TColor c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }
inline TColor FromQColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// The designed colours, equal to the default skin colours.
namespace designed {
inline const QColor Panel{0xD4, 0xD2, 0xD1};
inline const QColor DkPanel{0xB7, 0xB9, 0xBC};
inline const QColor Content{0xEE, 0xED, 0xED};
inline const QColor Winner{0xFF, 0xFF, 0xDD};
inline const QColor Text{0x00, 0x00, 0x00};
inline const QColor Text2{0x6E, 0x6E, 0x6E};
inline const QColor FocusFrame{0x00, 0x38, 0x73};
}  // namespace designed

// The six skin colours when a skin is set (Skin not blank), else the designed ones, their
// texts made readable on the backgrounds they are drawn on (ReadableColors).
struct TSkinColors {
    bool Skinned = false;
    QColor Panel, DkPanel, Content, Text, Text2, Winner;
};
TSkinColors SkinColors(const TUserProfile& profile);
// The designed colours as skin colours (Skinned false).
TSkinColors DesignedColors();

// a with share (0..1) of b mixed in.
QColor Blend(const QColor& a, const QColor& b, double share);
// The selection of a list or text that has not the focus: a tint of the focus colour over
// the content colour, under which the skin's text colour still reads.
QColor InactiveSelection(const QColor& content);
// Flat scroll bars with a rounded thumb on the panel colour, for any scrolling area.
QString FlatScrollBarStyle(const QColor& panel);
// "#rrggbb", as style sheets take a colour.
inline QString Hex(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace kep::ui
