#pragma once
// TSkinStyle: the one source of the windows' colours and styles. Built from the skin's
// colours (or the designed ones without a skin), it hands every window, page and dialog its
// palette and style sheet, and applies them again to every window it was given when the skin
// changes, so no window is left half in the old look. The texts it hands out read on the
// backgrounds they are drawn on: a skin colour that would not is moved just far enough
// towards black or white.
#include "ui/uColors.h"

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kep::ui {

// colours with the text colours made readable on the backgrounds the windows draw them on:
// Text on Panel and Content, Text2 on Panel (the title's texts) and on Content at the
// disabled ratio (a field's quiet texts).
TSkinColors ReadableColors(const TSkinColors& colours);

// The colour a text the player chose the colour of is drawn in on the content colour of
// readable (ReadableColors): while chosen is still the store's standard colour, the skin's
// text colour (for a standard other than black, that colour made readable, so the away
// users keep their tint); a chosen colour as it is, unless it falls under 3:1 on the content
// colour, where the skin's text colour stands in.
QColor PlayerColour(const TSkinColors& readable, TColor chosen, TColor standard = 0);
// Whether a colour the player chose gives way to the skin's text colour (see PlayerColour).
bool PlayerColourReplaced(const TSkinColors& readable, TColor chosen, TColor standard = 0);

class TSkinStyle {
public:
    TSkinStyle();

    // The colours every window is drawn in: readable, see ReadableColors.
    const TSkinColors& Colors() const { return FColors; }
    // A new skin's colours: every window given to Attach takes them at once (nothing is
    // applied again when they are the colours it has).
    void SetColors(const TSkinColors& colours);

    // The window palette: panel behind, content in fields, readable texts, the accent.
    QPalette Palette() const;
    // The font family every window is built in (the main window's).
    static QString FontFamily() { return QStringLiteral("MS Sans Serif"); }
    // The style of the settings and profile dialogs.
    QString DialogSheet() const;
    // The main window's frame, for its parts (title, frame, captions title): panels behind
    // its pictures, the title texts, the splitters.
    QString FrameSheet() const;
    // The focus and link colour, lifted on a dark skin so it still reads.
    QColor Accent() const;
    // The edge of a dialog's boxes.
    QColor Edge() const { return FColors.Panel.darker(135); }

    // Gives window its palette and, through apply, the rest of its look now, and again on
    // every later SetColors while the window lives (outer windows before the ones inside
    // them). A window given again keeps its look until the next change.
    void Attach(QWidget* window, std::function<void(const TSkinStyle&)> apply);
    // The same for a window whose apply gives it its palette too (a drawn style's own).
    void AttachOwn(QWidget* window, std::function<void(const TSkinStyle&)> apply);
    // A dialog: the palette, the main window's font family and the dialog sheet with what
    // extra adds for this dialog.
    void AttachDialog(QWidget* dialog, std::function<QString(const TSkinStyle&)> extra = {});
    // A warning text on the panel (the profile dialog's members-only line).
    QColor Warning() const;

private:
    struct TAttached {
        QPointer<QWidget> Window;
        std::function<void(const TSkinStyle&)> Apply;
        bool OwnPalette = false;
    };
    void Add(QWidget* window, std::function<void(const TSkinStyle&)> apply, bool ownPalette);
    void ApplyTo(TAttached& attached) const;

    TSkinColors FColors;
    std::vector<TAttached> FWindows;
};

}  // namespace kep::ui
