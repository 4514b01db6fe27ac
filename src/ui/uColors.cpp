/*
 * Chooses between the designed colours and the profile's skin colours, and derives tints and a
 * scroll bar style from colours passed in. Both colour sets go through ReadableColors before they
 * are returned, so they may differ from the stored values.
 */
#include "ui/uColors.h"

#include "engine/uTextWords.h"
#include "ui/look/uSkinStyle.h"

namespace kep::ui {

TSkinColors DesignedColors() {
    return ReadableColors({false, designed::Panel, designed::DkPanel, designed::Content,
                           designed::Text, designed::Text2, designed::Winner});
}

TSkinColors SkinColors(const TUserProfile& p) {
    // A skin name of blanks alone counts as none, and the profile's colours are then ignored.
    if (TrimBlanks(p.Skin).empty()) return DesignedColors();
    TSkinColors c;
    c.Skinned = true;
    c.Panel = ToQColor(p.PanelColor);
    c.DkPanel = ToQColor(p.DkPanelColor);
    c.Content = ToQColor(p.ContentColor);
    c.Text = ToQColor(p.TextColor);
    c.Text2 = ToQColor(p.Text2Color);
    c.Winner = ToQColor(p.WinnerColor);
    return ReadableColors(c);
}

// Mixes each channel linearly: from 0 to 200 with share 0.25 gives 50. Alpha is not carried over;
// the result is opaque.
QColor Blend(const QColor& a, const QColor& b, double share) {
    const double keep = 1.0 - share;
    return QColor::fromRgbF(static_cast<float>(a.redF() * keep + b.redF() * share),
                            static_cast<float>(a.greenF() * keep + b.greenF() * share),
                            static_cast<float>(a.blueF() * keep + b.blueF() * share));
}

// At a lightness of 128 or more, lighter(100) leaves the tint unchanged and 18% is mixed in,
// taking a red of 238 to about 195.
QColor InactiveSelection(const QColor& content) {
    // A dark content colour takes more of the tint to show it.
    return Blend(content, designed::FocusFrame.lighter(content.lightness() < 128 ? 260 : 100),
                 content.lightness() < 128 ? 0.35 : 0.18);
}

QString FlatScrollBarStyle(const QColor& panel) {
    // Derived from the panel, so the thumb stays darker than its track on any panel but black.
    const QColor thumb = panel.darker(118);
    return QString(
               "QScrollBar:vertical { background: %1; width: 11px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: %1; height: 11px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: %2; min-height: 24px; border-radius: 3px;"
               " margin: 2px 2px; }"
               "QScrollBar::handle:horizontal { background: %2; min-width: 24px; border-radius: "
               "3px;"
               " margin: 2px 2px; }"
               "QScrollBar::handle:hover { background: %3; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(Hex(panel), Hex(thumb), Hex(designed::FocusFrame.lighter(160)));
}

}  // namespace kep::ui
