/*
 * Builds the dialogs' style sheet by putting eight colour names into one template. Five come from
 * the given colours directly or by darkening and lightening the panel and content, and the
 * dialogs' own additions can get the same edge through DialogBorderColor. Nothing is cached or
 * applied here: after a change of colours the caller has to build the sheet again and set it.
 */
#include "ui/dialogs/uDialogStyle.h"

namespace kep::ui {

// darker(135) divides the brightness by 1.35: a grey panel of 200 gets an edge of about 148.
QColor DialogBorderColor(const TSkinColors& c) { return c.Panel.darker(135); }

QString DialogStyleSheet(const TSkinColors& c) {
    // name() gives #rrggbb without alpha, so a translucent colour enters the sheet as opaque.
    const QString panel = c.Panel.name();
    const QString content = c.Content.name();
    const QString text = c.Text.name();
    const QString text2 = c.Text2.name();
    const QString border = DialogBorderColor(c).name();
    // The accent is a fixed designed colour, not part of the given ones, so focus, selection and
    // default buttons look the same under each skin.
    const QString accent = designed::FocusFrame.name();
    // Brightness times 1.04: a content grey of 200 becomes about 208. White stays white, and then
    // only the accent border shows the hover.
    const QString hover = c.Content.lighter(104).name();
    // Taken from the panel, not the content: a panel grey of 200 gives about 179, so a pressed
    // button looks sunk below the panel.
    const QString pressed = c.Panel.darker(112).name();
    // Among rules of equal weight the later one wins, so their order counts: the QToolButton
    // padding follows the shared button rule to override it, and pressed follows hover because a
    // pressed button is usually hovered as well. The two font fields get the content background
    // back from the read-only rule through their object names, which weigh more than a state. A
    // bare QWidget rule would reach all child widgets, hence the name pageArea.
    QString s = QStringLiteral(R"(
QDialog, QWidget#pageArea { background: %1; color: %3; }
QLabel { color: %3; background: transparent; }
QLabel:disabled { color: %4; }
QCheckBox { color: %3; spacing: 8px; }
QCheckBox:disabled { color: %4; }
QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid %5; border-radius: 3px;
                       background: %2; }
QCheckBox::indicator:hover, QCheckBox::indicator:focus { border-color: %6; }
QCheckBox::indicator:checked { background: %6; border: 1px solid %6; }
QCheckBox::indicator:checked:disabled { background: %4; border-color: %4; }
QGroupBox { background: %1; color: %3; border: 1px solid %5; border-radius: 5px;
            margin-top: 9px; padding: 12px 10px 8px 10px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;
                   padding: 0 2px; color: %4; background: %1; }
QLineEdit, QPlainTextEdit, QTextEdit, QListWidget, QTreeWidget, QComboBox {
    background: %2; color: %3; border: 1px solid %5; border-radius: 3px;
    selection-background-color: %6; selection-color: #ffffff; }
QLineEdit, QComboBox { padding: 3px 6px; min-height: 18px; }
QLineEdit:focus, QPlainTextEdit:focus, QListWidget:focus, QTreeWidget:focus, QComboBox:focus {
    border: 1px solid %6; }
QLineEdit:read-only { background: %1; }
QLineEdit#eFontChat, QLineEdit#eFontUserslist { background: %2; }
QLineEdit:disabled { color: %4; }
QComboBox QAbstractItemView { background: %2; color: %3; selection-background-color: %6; }
QListWidget::item, QTreeWidget::item { padding: 2px 2px; }
QPushButton, QToolButton { background: %2; color: %3; border: 1px solid %5; border-radius: 4px;
                           padding: 4px 14px; min-height: 18px; }
QToolButton { padding: 3px 8px; }
QPushButton:hover, QToolButton:hover { background: %7; border-color: %6; }
QPushButton:focus, QToolButton:focus { border: 1px solid %6; }
QPushButton:pressed, QToolButton:pressed { background: %8; }
QPushButton:checked, QToolButton:checked { background: %6; color: #ffffff; border-color: %6; }
QPushButton:disabled, QToolButton:disabled { color: %4; background: %1; border-color: %5; }
QPushButton:default { background: %6; color: #ffffff; border-color: %6; }
QPushButton:default:disabled { background: %5; color: %1; }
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
QProgressBar { background: %2; border: 1px solid %5; border-radius: 3px; height: 10px;
               text-align: center; color: %3; }
QProgressBar::chunk { background: %6; border-radius: 2px; }
QMenu { background: %2; color: %3; border: 1px solid %5; }
QMenu::item:selected { background: %6; color: #ffffff; }
QMenu::item:disabled { color: %4; }
)");
    // The arguments fill %1 to %8 in this order: %1 panel, %2 content, %3 text, %4 second text, %5
    // border, %6 accent, %7 hover, %8 pressed. Swapping two of them recolours the sheet without
    // any error, and a further colour goes at the end as %9. All are replaced in one call.
    return s.arg(panel, content, text, text2, border, accent, hover, pressed);
}

} // namespace kep::ui
