/*
 * Puts a skin's colours on widgets that already exist, finding most of them by object name below a
 * root the caller passes; a part that is not found is skipped. Colours go on by style sheet, by
 * palette or by both, depending on what the widget draws from. Shades the skin does not name, such
 * as grid lines, borders and muted text, are derived from its few colours, with Readable
 * correcting text against the ground it stands on. Nothing is stored here, so a change of skin
 * means calling these functions again.
 */
#include "ui/look/uSkinParts.h"

#include "ui/look/uContrast.h"
#include "ui/look/uSkinStyle.h"
#include "ui/look/uSplitterGrip.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSplitter>
#include <QWidget>

namespace kep::ui {

namespace {

template <class T = QWidget>
T* Part(QWidget& root, const char* name) {
    // Searches all levels below root but not root itself. The result is null when no child has
    // both the name and the type T, so callers test it before use.
    return root.findChild<T*>(QString::fromLatin1(name));
}

// Content behind, text on it, our accent when focused and a soft tint of it when not.
void ContentPalette(QWidget& w, const QColor& content, const QColor& text, bool window) {
    // Starts from the widget's own palette, so roles not set below keep their values. Base and
    // Text are set for the disabled group as well, which keeps a disabled widget in the skin's
    // colours.
    QPalette p = w.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, content);
        p.setColor(group, QPalette::Text, text);
        if (window) {
            p.setColor(group, QPalette::Window, content);
            p.setColor(group, QPalette::WindowText, text);
        }
    }
    p.setColor(QPalette::Active, QPalette::Highlight, designed::FocusFrame);
    p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    // The tint is made from the content colour, so the ordinary text colour goes with it, where
    // the accent above takes white. The disabled group's selection is left as it was.
    p.setColor(QPalette::Inactive, QPalette::Highlight, InactiveSelection(content));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    w.setPalette(p);
}
}  // namespace

void StyleList(QAbstractItemView& list, const QColor& content, const QColor& text,
               const QColor& panel) {
    ContentPalette(list, content, text, true);
    // The factors are percentages of brightness: darker(108) takes white from 255 to about 236, a
    // line just visible on the content. The header is built the same way from the panel, a little
    // lighter at its top and darker for its lines.
    const QColor grid = content.darker(108);
    const QColor headTop = panel.lighter(106);
    const QColor headLine = panel.darker(115);
    // The header's text is the list's text softened towards the panel, as far as it reads.
    const QColor headText = Readable(Readable(Blend(text, panel, 0.22), panel), headTop);
    // The header text was fitted to both ends of the gradient, panel and headTop. The scroll bar
    // rules are joined on after arg(), so only this sheet's own placeholders are filled in.
    list.setStyleSheet(
        QString("QTableView { border: none; background: %1; color: %2; gridline-color: %3; }"
                "QHeaderView { background: %4; border: none; }"
                "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                " stop:0 %4, stop:1 %5); color: %7; border: none;"
                " border-right: 1px solid %6; border-bottom: 1px solid %6; padding: 0px 4px; }"
                "QTableCornerButton::section { background: %5; border: none; }")
            .arg(Hex(content), Hex(text), Hex(grid), Hex(headTop), Hex(panel), Hex(headLine),
                 Hex(headText)) +
        FlatScrollBarStyle(panel));
}

// The rules name sgCaptions, so they take effect only on a table view with that object name. The
// scroll handle depends on the content's lightness: below 128 it is a lighter shade of the content
// (a grey of 40 becomes 88), otherwise the designed dark panel colour.
void StyleCaptionsGrid(QAbstractItemView& grid, const QColor& content, const QColor& text) {
    grid.setStyleSheet(
        QStringLiteral("QTableView#sgCaptions { background: %1; color: %2; gridline-color: %3;"
                       " border: none; }"
                       "QTableView#sgCaptions QScrollBar:vertical { background: %1; width: 10px;"
                       " margin: 0; }"
                       "QTableView#sgCaptions QScrollBar::handle:vertical { background: %4;"
                       " border-radius: 4px; min-height: 24px; margin: 1px; }"
                       "QTableView#sgCaptions QScrollBar::add-line, QTableView#sgCaptions"
                       " QScrollBar::sub-line { height: 0; }"
                       "QTableView#sgCaptions QScrollBar::add-page, QTableView#sgCaptions"
                       " QScrollBar::sub-page { background: none; }")
            .arg(Hex(content), Hex(text), Hex(content.darker(112)),
                 Hex(content.lightness() < 128 ? content.lighter(220) : designed::DkPanel)));
}

void StyleRoomParts(QWidget& view, const TSkinColors& c) {
    // Hex forms shared by the sheets below; the palettes and the derived shades use the QColor
    // values in c.
    const QString panel = Hex(c.Panel), content = Hex(c.Content), text = Hex(c.Text);
    if (auto* w = Part(view, "pPicture"))
        w->setStyleSheet(
            QStringLiteral(
                "QFrame#pPicture { background: %1; border: 1px solid %2; border-radius: 3px; }")
                .arg(content, Hex(c.Content.darker(125))));
    // The message over the picture: the content colour on dkpanel, as far as it reads there.
    if (auto* w = Part(view, "lPictureInfo"))
        w->setStyleSheet(
            QStringLiteral("QLabel#lPictureInfo { background: %1; color: %2; }"
                           "QLabel#lPictureInfo:focus { border: 1px dotted %2; }")
                .arg(Hex(c.DkPanel), Hex(Readable(c.Content, c.DkPanel, kLargeContrast))));
    if (auto* w = Part(view, "lRoundInfo"))
        w->setStyleSheet(
            QStringLiteral("#lRoundInfo { background: %1; color: %2; }").arg(panel, text));
    if (auto* w = Part(view, "pcCaptions")) {
        // The selector limits the sheet to the stack itself. The palette set after it carries the
        // panel colour on to child widgets that inherit their Window role.
        w->setStyleSheet(
            QStringLiteral("QStackedWidget#pcCaptions { background: %1; }").arg(panel));
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c.Panel);
        w->setPalette(pal);
    }
    for (const char* name :
         {"lPrepare", "lInstruction", "lCaptionPrompt", "lCaptionResult", "lIdle"})
        if (auto* w = Part(view, name))
            w->setStyleSheet(QStringLiteral("#%1 { background: %2; color: %3; padding: 0 8px; }")
                                 .arg(QString::fromLatin1(name), panel, text));
    // The round line keeps to palette roles: the page's panel and text colours.
    if (auto* line = Part(view, "pRoundLine")) {
        // Qt fills the background from the Window role, so this flag is what makes the panel
        // colour show. The button roles are set alongside because the same palette goes to
        // btHowToPlay below.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, c.Panel);
        pal.setColor(QPalette::WindowText, c.Text);
        pal.setColor(QPalette::ButtonText, c.Text);
        pal.setColor(QPalette::Button, c.Panel);
        line->setPalette(pal);
        // Given to the label and the button directly, so their colours do not rest on inheriting
        // from the line.
        for (const char* name : {"lRoundLine", "btHowToPlay"})
            if (auto* w = Part(view, name)) w->setPalette(pal);
    }
    // White on the accent reads; on a dark skin the focus ring takes the winner colour.
    if (auto* w = Part(view, "pCaptionButtons"))
        w->setStyleSheet(
            QStringLiteral(
                "QWidget#pCaptionButtons, QWidget#pSendCaption { background: %1; }"
                "QToolButton#btSendCaption { background: %2; color: #FFFFFF; border: none;"
                " border-radius: 4px; font: bold 12px \"Arial\"; padding: 0 6px; }"
                "QToolButton#btSendCaption:hover { background: %3; }"
                "QToolButton#btSendCaption:pressed { background: %4; }"
                "QToolButton#btSendCaption:focus { border: 2px solid %5; }"
                "QToolButton#btSendCaption:disabled { background: %6; color: %7; }")
                .arg(panel, Hex(designed::FocusFrame), Hex(designed::FocusFrame.lighter(150)),
                     Hex(designed::FocusFrame.darker(140)), Hex(designed::Winner),
                     Hex(c.Panel.darker(115)),
                     Hex(Readable(c.Text2, c.Panel.darker(115), kLargeContrast))));
    // The border is 2px wide with and without focus; only its colour changes, so the text does not
    // shift when the field is entered. The disabled text is fitted to the content colour, since
    // the background stays the same in that state.
    if (auto* w = Part(view, "eCaption"))
        w->setStyleSheet(
            QStringLiteral("QTextEdit#eCaption { background: %1; color: %2; border: 2px solid %3;"
                           " border-radius: 6px; padding: 6px; }"
                           "QTextEdit#eCaption:focus { border-color: %4; }"
                           "QTextEdit#eCaption:disabled { color: %5; }")
                .arg(content, text, Hex(c.DkPanel), Hex(designed::FocusFrame),
                     Hex(Readable(c.Text2, c.Content, kLargeContrast))));
}

void StyleWinnerParts(QWidget& page, const QColor& panel, const QColor& text) {
    // Without a selector the sheet also applies to the label's children. lWonCaption below gets a
    // text colour only, so this sets no background for it.
    const QString label = QStringLiteral("background: %1; color: %2;").arg(Hex(panel), Hex(text));
    for (const char* name : {"lWonUser", "lGameWinInfo"})
        if (auto* w = Part(page, name)) w->setStyleSheet(label);
    if (auto* w = Part(page, "lWonCaption"))
        w->setStyleSheet(QStringLiteral("color: %1;").arg(Hex(text)));
    if (auto* w = Part(page, "lWonAuthor")) {
        QPalette pal = w->palette();
        // Without a group, setColor covers active, inactive and disabled alike.
        pal.setColor(QPalette::WindowText, text);
        w->setPalette(pal);
    }
}

void StyleChatParts(QWidget& pane, const TSkinColors& c) {
    if (auto* messages = Part(pane, "mMessages")) {
        // The sheet first: a new sheet puts back the palette the widget had when it was first
        // polished, which would undo the skin's colours set before it.
        messages->setStyleSheet(FlatScrollBarStyle(c.Panel));
        // False leaves the Window roles alone: only the text area takes the content colour.
        ContentPalette(*messages, c.Content, c.Text, false);
    }
    // Looked up as a QLineEdit because setTextMargins below belongs to that class.
    if (auto* input = Part<QLineEdit>(pane, "eMessage")) {
        ContentPalette(*input, c.Content, c.Text, false);
        QPalette p = input->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::PlaceholderText,
                       Readable(c.Text2, c.Content, kLargeContrast));
        // Replaces the soft tint ContentPalette gave the inactive group, so a selection in the
        // input looks the same in both states and matches the sheet's selection colours.
        p.setColor(QPalette::Inactive, QPalette::Highlight, designed::FocusFrame);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
        input->setPalette(p);
        // Under the frame's style sheet the palette alone does not reach the input's face.
        input->setStyleSheet(QString("QLineEdit#eMessage { background: %1; color: %2; border: none;"
                                     " selection-background-color: %3; selection-color: #FFFFFF; }")
                                 .arg(Hex(c.Content), Hex(c.Text), Hex(designed::FocusFrame)));
        // Left, top, right, bottom: the text stands off the sides, while the height is left alone.
        input->setTextMargins(4, 0, 4, 0);
    }
    if (auto* row = Part(pane, "pMessage")) StylePanel(*row, c.Panel);
}

// The content colour fills the frame itself and shows wherever no part covers it; the frame sheet
// goes to the named parts rather than to the frame, so it does not cascade to widgets outside
// them. A splitter needs at least two widgets before its grip is coloured: handle(1) is the one
// between the first and the second, and Qt keeps handle(0) hidden.
void StyleFrameParts(QWidget& frame, const TSkinStyle& style) {
    const TSkinColors& c = style.Colors();
    QPalette p = frame.palette();
    p.setColor(QPalette::Window, c.Content);
    frame.setPalette(p);
    frame.setAutoFillBackground(true);
    const QString sheet = style.FrameSheet();
    // The captions title is hidden until a round shows it: its label takes the sheet itself,
    // so it is polished in the new colours when it shows.
    for (const char* name : {"pTop", "pCaptionsTitle", "lCaptionsTitle", "pBottom"})
        if (auto* w = Part(frame, name)) w->setStyleSheet(sheet);
    // The splitters' grips, in a colour that stands out from the panel.
    for (const char* name : {"splMain", "splUsers"})
        if (auto* splitter = Part<QSplitter>(frame, name); splitter && splitter->count() > 1)
            TSplitterGrip::On(splitter->handle(1))
                ->SetColour(Readable(c.Text2, c.Panel, kLargeContrast));
}

// Changes the palette only. The colour shows where the panel paints its background from the Window
// role, for instance with autoFillBackground on, which is left to the caller.
void StylePanel(QWidget& panel, const QColor& colour) {
    QPalette p = panel.palette();
    p.setColor(QPalette::Window, colour);
    panel.setPalette(p);
}

}  // namespace kep::ui
