#include "ui/logon/uLogonStyle.h"

namespace kep::ui {

namespace {
QString Hex(const QColor& c) { return c.name(QColor::HexRgb); }

// A shade of c towards black (factor > 100) or white (factor < 100), as Qt's darker().
QString Shade(const QColor& c, int factor) { return Hex(factor >= 100 ? c.darker(factor) : c.lighter(200 - factor)); }
} // namespace

QString LogonStyleSheet(const TSkinColors& c) {
    // The focus colour, lifted on a dark skin so that it still reads.
    const bool dark = c.Panel.lightness() < 110;
    const QColor accentColor = dark ? QColor(0x7F, 0xB2, 0xEC) : designed::FocusFrame;
    const QString accent = Hex(accentColor);
    QString css = QStringLiteral(R"(
* { font-family: "Arial"; font-size: 12px; color: %TEXT%; }
#FormLogon, QStackedWidget, QStackedWidget > QWidget { background: %PANEL%; }
[role="heading"] { background: %CONTENT%; border-bottom: 1px solid %PANELDARK%; }
[role="headingText"] { font-size: 17px; font-weight: bold; color: %TEXT%; background: transparent; }
[role="subHeadingText"] { font-size: 12px; color: %TEXT2%; background: transparent; }
[role="buttonbar"] { background: %PANEL%; border-top: 1px solid %PANELDARK%; }
[role="info"] { color: %TEXT%; font-weight: bold; }
[role="status"] { font-size: 14px; font-weight: bold; }
[role="detail"] { background: %CONTENT%; border: 1px solid %PANELDARK%; border-radius: 4px; padding: 8px; }
[role="note"] { color: %TEXT%; font-size: 11px; }
[role="updateText"] { color: %TEXT%; }
#JvLinkLabel1 { color: %ACCENT%; }
#JvLinkLabel1:focus { border: 1px dotted %ACCENT%; }
[role="animation"] { background: %CONTENT%; border: 1px solid %PANELDARK%; border-radius: 3px; }
QLabel:disabled { color: %TEXT2%; }

QGroupBox { background: %PANEL%; border: 1px solid %PANELDARK%; border-radius: 6px; margin-top: 9px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 2px; color: %TEXT2%; background: %PANEL%; }

QLineEdit, QComboBox { background: %CONTENT%; color: %TEXT%; border: 1px solid %EDGE%; border-radius: 4px;
    padding: 3px 6px; min-height: 18px; selection-background-color: %ACCENT%; selection-color: white;
    lineedit-password-character: 42; }
QLineEdit:focus, QComboBox:focus { border: 1px solid %ACCENT%; }
QLineEdit:disabled, QComboBox:disabled { color: %TEXT2%; background: %DISABLED%; border-color: %PANELDARK%; }
QComboBox::drop-down { border: none; width: 20px; }
QComboBox QAbstractItemView { background: %CONTENT%; border: 1px solid %EDGE%; selection-background-color: %ACCENT%;
    selection-color: white; }

QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %BTNTOP%, stop:1 %BTNBOTTOM%);
    border: 1px solid %EDGE%; border-radius: 4px; padding: 5px 14px; min-width: 56px; min-height: 16px; }
QPushButton:hover { border-color: %ACCENT%; }
QPushButton:focus { border: 1px solid %ACCENT%; }
QPushButton:pressed { background: %PANELDARK%; }
QPushButton:disabled { color: %TEXT2%; background: %PANEL%; border-color: %PANELDARK%; }
QPushButton[role="primary"] { background: %BUTTON%; color: white; border-color: %ACCENTDARK%; font-weight: bold; }
QPushButton[role="primary"]:hover { background: %ACCENTLIGHT%; }
QPushButton[role="primary"]:pressed { background: %ACCENTDARK%; }
QPushButton[role="primary"]:focus { border: 1px solid %TEXT%; }
QPushButton[role="primary"]:disabled { background: %PANELDARK%; color: %PANEL%; border-color: %PANELDARK%; }
QPushButton[role="flat"] { background: transparent; border: 1px solid transparent; color: %ACCENT%; padding: 5px 6px; }
QPushButton[role="flat"]:hover, QPushButton[role="flat"]:focus { border-color: %ACCENT%; }
QPushButton[role="flat"]:disabled { color: %TEXT2%; }

QToolButton { background: %CONTENT%; border: 1px solid %EDGE%; border-radius: 4px; }
QToolButton:hover, QToolButton:focus { border-color: %ACCENT%; }
QToolButton:disabled { background: %DISABLED%; border-color: %PANELDARK%; }
QToolTip { background: %CONTENT%; color: %TEXT%; border: 1px solid %EDGE%; }
)");
    css.replace("%TEXT%", Hex(c.Text))
        .replace("%TEXT2%", Hex(c.Text2))
        .replace("%PANEL%", Hex(c.Panel))
        .replace("%PANELDARK%", Shade(c.Panel, 118))
        .replace("%EDGE%", Shade(c.Panel, 150))
        .replace("%DISABLED%", Shade(c.Panel, 104))
        .replace("%CONTENT%", Hex(c.Content))
        .replace("%BTNTOP%", Shade(c.Content, 97))
        .replace("%BTNBOTTOM%", Shade(c.Panel, 102))
        .replace("%ACCENTDARK%", Shade(designed::FocusFrame, 130))
        .replace("%ACCENTLIGHT%", Shade(designed::FocusFrame, 70))
        .replace("%BUTTON%", Hex(designed::FocusFrame))
        .replace("%ACCENT%", accent);
    return css;
}

} // namespace kep::ui
