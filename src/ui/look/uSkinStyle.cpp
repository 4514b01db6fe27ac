/*
 * Turns one set of skin colours into the palette and style sheets of the windows, and hands them
 * out again when the colours change. SetColors makes the text colours readable, stores the result
 * in FColors and runs ApplyTo over the windows listed in FWindows. Attach, AttachOwn and
 * AttachDialog lead to Add, which lists a new window and applies its look at once. The palette and
 * the sheets are worked out from FColors at each call, so FColors has to be set before a window is
 * applied.
 */
#include "ui/look/uSkinStyle.h"

#include "ui/look/uContrast.h"
#include "ui/widgets/uFonts.h"

#include <algorithm>

namespace kep::ui {

namespace {

// text readable on each of backgrounds in turn, the last one surely (in a skin they are all
// light or all dark, so each step only moves it further the same way).
QColor ReadableOnAll(QColor text, std::initializer_list<QColor> backgrounds, double ratio) {
    for (const QColor& b : backgrounds) text = Readable(text, b, ratio);
    return text;
}
}  // namespace

TSkinColors ReadableColors(const TSkinColors& c) {
    TSkinColors out = c;
    out.Text = ReadableOnAll(c.Text, {c.Panel, c.Content}, kBodyContrast);
    out.Text2 = ReadableOnAll(c.Text2, {c.Panel}, kBodyContrast);
    // This pass starts from the result of the panel pass, not from c.Text2, so what the panel
    // needed is kept and the content colour can only move it further.
    out.Text2 = ReadableOnAll(out.Text2, {c.Content}, kLargeContrast);
    return out;
}

// A choice equal to the standard is no choice: with both 0 the result is c.Text. With a standard
// other than 0, a chosen 0 differs from it and is treated as a colour the player picked.
QColor PlayerColour(const TSkinColors& c, TColor chosen, TColor standard) {
    // The standard colour stays a tint of its own, readable on a row and a winner's row.
    if (chosen == standard)
        return standard == 0
                   ? c.Text
                   : ReadableOnAll(ToQColor(standard), {c.Content, c.Winner}, kBodyContrast);
    return PlayerTextColour(ToQColor(chosen), false, c.Text, c.Content);
}

bool PlayerColourReplaced(const TSkinColors& c, TColor chosen, TColor standard) {
    // The standard colour is not reported as replaced, even where PlayerColour draws it as the
    // skin's text or adjusts it, because the player picked nothing that could give way.
    return chosen != standard && ChosenColourUnreadable(ToQColor(chosen), c.Content);
}

TSkinStyle::TSkinStyle() : FColors(DesignedColors()) {}

void TSkinStyle::SetColors(const TSkinColors& colours) {
    // FColors holds adjusted colours after the first change, so the new ones are adjusted before
    // they are compared. Comparing the raw colours would restyle all windows again whenever a
    // skin's text had needed moving.
    const TSkinColors readable = ReadableColors(colours);
    // The fields are compared one by one. A colour added to TSkinColors has to be added here too,
    // or a skin that differs only in that colour returns early and no window takes it.
    const auto same = [](const TSkinColors& a, const TSkinColors& b) {
        return a.Skinned == b.Skinned && a.Panel == b.Panel && a.DkPanel == b.DkPanel &&
               a.Content == b.Content && a.Text == b.Text && a.Text2 == b.Text2 &&
               a.Winner == b.Winner;
    };
    if (same(readable, FColors)) return;
    // Stored before the loop below, since Palette, the sheets and the apply functions read the
    // colours through this object.
    FColors = readable;
    std::erase_if(FWindows, [](const TAttached& a) { return a.Window.isNull(); });
    // A window's style sheet given again polishes its children again, which puts back the
    // palettes they had under it: the outer windows first, then the ones inside them.
    const auto depth = [](const TAttached& a) {
        // Counts the window itself and its parents: a window without a parent gets 1, a page
        // directly inside it 2. A dialog owned by the main window also counts as deeper than it,
        // as parentWidget gives the owner.
        int d = 0;
        for (const QWidget* w = a.Window; w; w = w->parentWidget()) ++d;
        return d;
    };
    // The stable sort keeps windows of equal depth in the order they were attached.
    std::stable_sort(FWindows.begin(), FWindows.end(),
                     [&](const TAttached& a, const TAttached& b) { return depth(a) < depth(b); });
    // The loop goes by index because an apply may attach a window, and the vector may then move
    // its storage. The second bound keeps the index in range when Add has dropped entries of
    // destroyed windows meanwhile.
    const std::size_t count = FWindows.size();  // a window attached meanwhile has its look
    for (std::size_t i = 0; i < count && i < FWindows.size(); ++i) ApplyTo(FWindows[i]);
}

// Lightness runs from 0 to 255 and is the mean of the largest and smallest channel. A panel of
// #404040 has 64 and takes the pale blue, adjusted to read on it; one of #D4D0C8 has 206 and takes
// designed::FocusFrame as it is.
QColor TSkinStyle::Accent() const {
    return FColors.Panel.lightness() < 110 ? Readable(QColor(0x7F, 0xB2, 0xEC), FColors.Panel)
                                           : designed::FocusFrame;
}

QColor TSkinStyle::Warning() const { return Readable(QColor(0x8A, 0x1C, 0x1C), FColors.Panel); }

QPalette TSkinStyle::Palette() const {
    const TSkinColors& c = FColors;
    QPalette p;
    p.setColor(QPalette::Window, c.Panel);
    p.setColor(QPalette::WindowText, c.Text);
    p.setColor(QPalette::Base, c.Content);
    p.setColor(QPalette::AlternateBase, c.Content);
    p.setColor(QPalette::Text, c.Text);
    p.setColor(QPalette::Button, c.Panel);
    p.setColor(QPalette::ButtonText, c.Text);
    p.setColor(QPalette::BrightText, c.Text);
    p.setColor(QPalette::Highlight, designed::FocusFrame);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group fills all groups, so the colours for the inactive and
    // disabled groups have to come after the general ones, or they would be overwritten.
    p.setColor(QPalette::Inactive, QPalette::Highlight, InactiveSelection(c.Content));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, c.Text);
    p.setColor(QPalette::Link, Accent());
    p.setColor(QPalette::PlaceholderText, c.Text2);
    p.setColor(QPalette::ToolTipBase, c.Content);
    p.setColor(QPalette::ToolTipText, c.Text);
    // The bevel roles are steps of the panel's brightness. For a grey panel of 200, Light is 230,
    // Midlight 212, Mid about 169, Dark about 148 (200 / 1.35) and Shadow about 114 (a further /
    // 1.3).
    p.setColor(QPalette::Light, c.Panel.lighter(115));
    p.setColor(QPalette::Midlight, c.Panel.lighter(106));
    p.setColor(QPalette::Mid, c.Panel.darker(118));
    p.setColor(QPalette::Dark, Edge());
    p.setColor(QPalette::Shadow, Edge().darker(130));
    const QColor disabled = Readable(c.Text2, c.Panel, kLargeContrast);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

void TSkinStyle::Attach(QWidget* window, std::function<void(const TSkinStyle&)> apply) {
    Add(window, std::move(apply), false);
}

void TSkinStyle::AttachOwn(QWidget* window, std::function<void(const TSkinStyle&)> apply) {
    Add(window, std::move(apply), true);
}

void TSkinStyle::Add(QWidget* window, std::function<void(const TSkinStyle&)> apply,
                     bool ownPalette) {
    std::erase_if(FWindows, [](const TAttached& a) { return a.Window.isNull(); });
    // A window has at most one entry, so a change of skin applies it once. Giving it again
    // replaces its function and palette choice in place.
    for (TAttached& a : FWindows)
        if (a.Window == window) {
            a.Apply = std::move(apply);  // already in the look; the next change applies it
            a.OwnPalette = ownPalette;
            return;
        }
    // Listed before it is applied, so an apply that attaches the same window again finds this
    // entry instead of adding a second one.
    FWindows.push_back({window, std::move(apply), ownPalette});
    ApplyTo(FWindows.back());
}

void TSkinStyle::AttachDialog(QWidget* dialog, std::function<QString(const TSkinStyle&)> extra) {
    SubstituteDesignFonts();
    // Only the family changes; the dialog keeps its font size and weight. This is done once,
    // before Attach, which already sets the style sheet during the call.
    QFont font = dialog->font();
    font.setFamily(FontFamily());
    dialog->setFont(font);
    // The captured dialog pointer is used only through ApplyTo, which returns first when the
    // window is gone. The text from extra follows the common sheet, so its rules win over equally
    // specific ones there.
    Attach(dialog, [dialog, extra = std::move(extra)](const TSkinStyle& style) {
        dialog->setStyleSheet(style.DialogSheet() + (extra ? extra(style) : QString()));
    });
}

void TSkinStyle::ApplyTo(TAttached& a) const {
    // Copies: an apply that attaches a window moves the list under it.
    const QPointer<QWidget> window = a.Window;
    const std::function<void(const TSkinStyle&)> apply = a.Apply;
    if (window.isNull()) return;
    // The palette goes first, so that apply can still change single roles of it. For a window
    // given through AttachOwn it is left out, and apply has to set one.
    if (!a.OwnPalette) window->setPalette(Palette());
    if (apply) apply(*this);
}

QString TSkinStyle::DialogSheet() const {
    const TSkinColors& c = FColors;
    const QColor disabled = Readable(c.Text2, c.Panel, kLargeContrast);
    const QColor accent = Accent();
    // White on the accent; on a dark skin the lifted accent takes dark text.
    const QColor onAccent =
        ContrastRatio(Qt::white, accent) >= kBodyContrast ? QColor(Qt::white) : c.Content;
    // Later rules win over earlier ones of equal weight, so the order of the button states
    // matters: checked stands over hover, and disabled over both. The slider handle is 10px plus
    // two 2px borders, 14px in all, which is the 4px groove and 5px beyond it on either side; the
    // 7px radius makes it round.
    QString s = QStringLiteral(R"(
QDialog, QWidget#pageArea { background: %1; color: %3; }
QLabel { color: %3; background: transparent; }
QLabel:disabled { color: %4; }
QCheckBox { color: %3; spacing: 8px; }
QCheckBox:disabled { color: %4; }
QGroupBox { background: %1; color: %3; border: 1px solid %5; border-radius: 5px;
            margin-top: 1.2em; padding: 12px 10px 8px 10px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;
                   padding: 0 2px; color: %4; background: %1; }
QLineEdit, QPlainTextEdit, QTextEdit, QListWidget, QTreeWidget, QComboBox {
    background: %2; color: %3; border: 1px solid %5; border-radius: 3px;
    selection-background-color: %6; selection-color: %9; }
QLineEdit, QComboBox { padding: 3px 6px; }
QLineEdit:focus, QPlainTextEdit:focus, QListWidget:focus, QTreeWidget:focus, QComboBox:focus {
    border: 1px solid %6; }
QLineEdit:disabled { color: %4; }
QComboBox QAbstractItemView { background: %2; color: %3; selection-background-color: %6;
    selection-color: %9; }
QListWidget::item, QTreeWidget::item { padding: 2px 2px; }
QPushButton, QToolButton { background: %2; color: %3; border: 1px solid %5; border-radius: 4px;
                           padding: 4px 14px; }
QToolButton { padding: 3px 8px; }
QPushButton:hover, QToolButton:hover { background: %7; border-color: %6; }
QPushButton:focus, QToolButton:focus { border: 1px solid %6; }
QPushButton:pressed, QToolButton:pressed { background: %8; }
QPushButton:checked, QToolButton:checked { background: %6; color: %9; border-color: %6; }
QPushButton:disabled, QToolButton:disabled { color: %4; background: %1; border-color: %5; }
QPushButton:default { background: %6; color: %9; border-color: %6; }
QPushButton:default:disabled { background: %1; color: %4; }
QTabWidget::pane { border: 1px solid %5; border-radius: 4px; top: -1px; background: %1; }
QTabBar::tab { background: %2; color: %3; border: 1px solid %5; border-bottom: none;
               border-top-left-radius: 4px; border-top-right-radius: 4px;
               padding: 5px 16px; margin-right: 2px; }
QTabBar::tab:selected { background: %1; border-top: 2px solid %6; }
QTabBar::tab:!selected { margin-top: 2px; }
QSlider::groove:horizontal { height: 4px; background: %5; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %6; border-radius: 2px; }
QSlider::sub-page:horizontal:disabled { background: %4; }
QSlider::handle:horizontal { background: %2; border: 2px solid %6; width: 10px; height: 10px;
                             margin: -5px 0; border-radius: 7px; }
QSlider::handle:horizontal:disabled { border-color: %4; }
QProgressBar { background: %2; border: 1px solid %5; border-radius: 3px;
               text-align: center; color: %3; }
QProgressBar::chunk { background: %6; border-radius: 2px; }
QMenu { background: %2; color: %3; border: 1px solid %5; }
QMenu::item:selected { background: %6; color: %9; }
QMenu::item:disabled { color: %4; }
)");
    // The arguments fill the numbers in order: %1 panel, %2 content, %3 text, %4 disabled text, %5
    // edge, %6 accent, %7 hover, %8 pressed, %9 text on the accent. Putting one in between shifts
    // the meaning of those after it throughout the sheet.
    return s.arg(Hex(c.Panel), Hex(c.Content), Hex(c.Text), Hex(disabled), Hex(Edge()), Hex(accent),
                 Hex(c.Content.lighter(104)), Hex(c.Panel.darker(112)), Hex(onAccent));
}

// The title's gradient has two stops side by side, 0.869 and 0.870, which gives a hard edge
// instead of a blend: in a title 100px high, about the last 13px are a plain band of DkPanel.
QString TSkinStyle::FrameSheet() const {
    const TSkinColors& c = FColors;
    const QColor light = c.Panel.lighter(108);
    const QColor shade = c.Panel.darker(112);
    // The panels behind the pictures: what shows where a picture is missing, so the frame
    // stays clean before its pictures are there. Given to the frame's parts, not to the
    // window: a dialog the window owns is under no sheet, and takes a new skin's palette.
    return QString(
               "#pTop { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.869 "
               "%2,"
               " stop:0.870 %3, stop:1 %3); }"
               "#pBottom, #pBottomWorkArea, #pChat { background: %2; }"
               "#pcDesignTabs { background: %2; }"
               "QSplitter#splMain::handle, QSplitter#splUsers::handle { background: %2; }"
               "QSplitter#splMain::handle:hover, QSplitter#splUsers::handle:hover { background: "
               "%1; }"
               // The connection label keeps its designed colours under every skin.
               "#lConnected { color: #6E6E6E; background: #D4D2D1; border: 1px solid;"
               " border-color: #9C9B9A #F4F2F1 #F4F2F1 #9C9B9A; }"
               "#lLocationInfo, #lUserInfo, #lRankInfo { color: %4; background: transparent; }"
               "#pCaptionsTitle { background: %5; border-radius: 3px; }"
               "#lCaptionsTitle { color: %7; background: transparent; }"
               "QToolButton#btAutoheight { background: transparent; border: none; padding: 0; }"
               "QToolButton#btAutoheight:hover { background: %1; border-radius: 2px; }"
               "QToolButton#btAutoheight:checked { background: %6; border-radius: 2px; }")
        .arg(Hex(light), Hex(c.Panel), Hex(c.DkPanel), Hex(c.Text2), Hex(shade),
             Hex(c.DkPanel.darker(115)), Hex(c.Text));
}

}  // namespace kep::ui
