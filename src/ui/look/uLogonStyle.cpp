/*
 * Paints widgets with a Qt proxy style whose colours are worked out once from a skin's colours.
 * The constructor turns those colours into a palette. Apply then walks a widget tree, gives each
 * widget the style and sets the fonts, text colours and margins that go with its "role" property.
 * From then on Qt calls the drawing, measuring and metric overrides, which read the role again at
 * each call and pass what they don't handle to QProxyStyle. Set the roles before calling Apply,
 * because the fonts and margins are chosen only there.
 */
#include "ui/look/uLogonStyle.h"

#include "ui/widgets/uLinkLabel.h"
#include "ui/widgets/uFonts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

namespace kep::ui {

namespace {
constexpr qreal kFieldRadius = 4;
constexpr int kFieldHeight = 26;  // line edits and drop-downs
constexpr int kButtonMinWidth = 56;
// Used both for the width a drop-down asks for and for the place of its arrow, so the two stay in
// step.
constexpr int kDropDownWidth = 20;
constexpr int kGroupTitleLeft = 12;

// A shade of c towards black (factor > 100) or white (factor < 100).
QColor Shade(const QColor& c, int factor) {
    // QColor scales the HSV value by percent: 118 turns a grey of 236 into 200 (236 / 1.18), while
    // 70 becomes lighter(130), 30% brighter. 100 leaves the colour as it is, and black stays black
    // whatever the factor.
    return factor >= 100 ? c.darker(factor) : c.lighter(200 - factor);
}

// Gives an empty string for a null widget or an unset property, so callers fall through to the
// plain look without a check of their own.
QString Role(const QWidget* widget) {
    return widget ? widget->property("role").toString() : QString();
}

// The font of the look: Arial of 12 pixels, or of pixels with bold.
QFont Font(int pixels = 12, bool bold = false) {
    return PixelFont(QStringLiteral("Arial"), pixels, bold);
}

// Half a pixel in, so that one-pixel edges are crisp.
QRectF Inner(const QRect& r) { return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5); }

void RoundedBox(QPainter* p, const QRectF& r, qreal radius, const QColor& fill,
                const QColor& edge) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // An invalid QColor means "leave this part out". Flat buttons rely on it, having no fill and,
    // at rest, no edge either.
    p->setPen(edge.isValid() ? QPen(edge, 1) : QPen(Qt::NoPen));
    p->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p->drawRoundedRect(r, radius, radius);
    p->restore();
}
}  // namespace

// Most shades come from the skin's panel or content colour, but the three Button colours are built
// on a fixed one and ignore the skin. Accent depends on how dark the panel is: a panel of
// lightness 60 gets the light blue, one of 200 gets the designed frame colour, so that focus edges
// and links stand out on both.
TLogonColors::TLogonColors(const TSkinColors& c)
    : Text(c.Text),
      Text2(c.Text2),
      Panel(c.Panel),
      PanelDark(Shade(c.Panel, 118)),
      Edge(Shade(c.Panel, 150)),
      Disabled(Shade(c.Panel, 104)),
      Content(c.Content),
      ButtonTop(Shade(c.Content, 97)),
      ButtonBottom(Shade(c.Panel, 102)),
      Accent(c.Panel.lightness() < 110 ? QColor(0x7F, 0xB2, 0xEC) : designed::FocusFrame),
      Button(designed::FocusFrame),
      ButtonLight(Shade(designed::FocusFrame, 70)),
      ButtonDark(Shade(designed::FocusFrame, 130)) {}

// QProxyStyle's constructor takes a base style, not a parent, so the owner is set separately.
// QWidget::setStyle does not take ownership, so the owner must live as long as the widgets that
// use this style; with a null owner the caller has to delete it.
TLogonStyle::TLogonStyle(const TSkinColors& colors, QObject* owner) : FColors(colors) {
    setParent(owner);
    const TLogonColors& c = FColors;
    QPalette& p = FPalette;
    p.setColor(QPalette::Window, c.Panel);
    p.setColor(QPalette::WindowText, c.Text);
    p.setColor(QPalette::Base, c.Content);
    p.setColor(QPalette::AlternateBase, c.Content);
    p.setColor(QPalette::Text, c.Text);
    p.setColor(QPalette::Button, c.Panel);
    p.setColor(QPalette::ButtonText, c.Text);
    p.setColor(QPalette::Highlight, c.Accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, c.Accent);
    p.setColor(QPalette::PlaceholderText, c.Text2);
    p.setColor(QPalette::ToolTipBase, c.Content);
    p.setColor(QPalette::ToolTipText, c.Text);
    p.setColor(QPalette::Light, c.Content);
    p.setColor(QPalette::Midlight, c.Panel);
    p.setColor(QPalette::Mid, c.PanelDark);
    p.setColor(QPalette::Dark, c.Edge);
    p.setColor(QPalette::Shadow, c.Edge);
    // The setColor calls above name no group and so write the disabled colours too. These
    // overrides must therefore come after them, or disabled text would look enabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.Text2);
    p.setColor(QPalette::Disabled, QPalette::Base, c.Disabled);
}

// Qt does not hand a widget's style down to its children, so each descendant is visited. Widgets
// added later need an Apply of their own, which may start at the new subtree.
void TLogonStyle::Apply(QWidget* root) {
    // Palette and font do pass down from parent to child. They are set only at the top of a styled
    // tree; a subtree whose parent already has this style inherits them.
    if (root->parentWidget() == nullptr || root->parentWidget()->style() != this) {
        root->setPalette(FPalette);
        root->setFont(Font());
    }
    ApplyOne(root);
    for (QWidget* w : root->findChildren<QWidget*>()) ApplyOne(w);
}

// Calling this again on the same widget is harmless: the style is set only when it differs, and
// the other settings are fixed values, not increments. The cast is there because setStyle wants a
// non-const pointer.
void TLogonStyle::ApplyOne(QWidget* w) const {
    if (w->style() != this) w->setStyle(const_cast<TLogonStyle*>(this));
    // Changes a copy of the widget's current palette, so its other colours stay. The colour goes
    // into the active, inactive and disabled groups alike.
    const auto textColour = [w](const QColor& colour) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, colour);
        w->setPalette(p);
    };
    const QString role = Role(w);
    // Tested before the roles, so a link label looks like a link whatever role it carries.
    if (qobject_cast<TLinkLabel*>(w)) {
        QFont f = Font();
        f.setUnderline(true);
        w->setFont(f);
        textColour(FColors.Accent);
    } else if (role == "headingText") {
        w->setFont(Font(17, true));
    } else if (role == "subHeadingText") {
        textColour(FColors.Text);
    } else if (role == "info" || role == "primary") {
        w->setFont(Font(12, true));
    } else if (role == "status") {
        w->setFont(Font(14, true));
    } else if (role == "note") {
        w->setFont(Font(11));
    } else if (role == "detail" || role == "animation" || role == "card" || role == "heading" ||
               role == "buttonbar") {
        // A plain QWidget asks the style for its background only with this attribute set. Without
        // it the PE_Widget branch of drawPrimitive would not run for these panels.
        w->setAttribute(Qt::WA_StyledBackground);
        if (role == "detail") w->setContentsMargins(12, 12, 12, 12);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->hasFrame())
        edit->setTextMargins(6, 0, 6, 0);
}

// WA_Hover makes Qt repaint a widget when the mouse enters or leaves. Without it the hover colours
// could appear late or stay behind.
void TLogonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QLineEdit*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void TLogonStyle::DrawField(QPainter* p, const QRectF& r, QStyle::State state,
                            bool toolButton) const {
    const TLogonColors& c = FColors;
    const bool enabled = state & State_Enabled;
    // Line edits and drop-downs light up on focus alone; tool buttons also do so under the mouse.
    // A disabled field never lights up, since that case is tested first below.
    const bool lit = (state & State_HasFocus) || (toolButton && (state & State_MouseOver));
    const QColor edge = !enabled ? c.PanelDark : lit ? c.Accent : c.Edge;
    RoundedBox(p, r, kFieldRadius, enabled ? c.Content : c.Disabled, edge);
}

void TLogonStyle::DrawButton(QPainter* p, const QStyleOptionButton& o,
                             const QWidget* widget) const {
    const TLogonColors& c = FColors;
    const QString role = Role(widget);
    const bool enabled = o.state & State_Enabled;
    // State_On counts as pressed, so a checked button keeps its pressed look after the mouse is
    // released.
    const bool down = o.state & (State_Sunken | State_On);
    const bool hover = o.state & State_MouseOver;
    const bool focus = o.state & State_HasFocus;
    const QRectF r = Inner(o.rect);
    if (role == "flat") {
        RoundedBox(p, r, kFieldRadius, QColor(), enabled && (hover || focus) ? c.Accent : QColor());
    } else if (role == "primary") {
        const QColor fill = !enabled ? c.PanelDark
                            : down   ? c.ButtonDark
                            : hover  ? c.ButtonLight
                                     : c.Button;
        // On a light panel Accent is the very colour this button is filled with, so an accent edge
        // would not be seen. Focus takes the text colour instead.
        const QColor edge = !enabled ? c.PanelDark : focus ? c.Text : c.ButtonDark;
        RoundedBox(p, r, kFieldRadius, fill, edge);
    } else {
        const QColor edge = !enabled ? c.PanelDark : (hover || focus) ? c.Accent : c.Edge;
        // RoundedBox fills with a single colour, so the gradient button sets up the painter
        // itself. The save and restore keep its pen and brush away from the label drawn
        // afterwards.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(edge, 1));
        if (!enabled) {
            p->setBrush(c.Panel);
        } else if (down) {
            p->setBrush(c.PanelDark);
        } else {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, c.ButtonTop);
            g.setColorAt(1, c.ButtonBottom);
            p->setBrush(g);
        }
        p->drawRoundedRect(r, kFieldRadius, kFieldRadius);
        p->restore();
    }
}

void TLogonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                                const QWidget* widget) const {
    const TLogonColors& c = FColors;
    switch (element) {
        case PE_Widget: {
            const QString role = Role(widget);
            const QRect r = option->rect;
            if (role == "heading" || role == "buttonbar") {
                p->fillRect(r, role == "heading" ? c.Content : c.Panel);
                p->setPen(c.PanelDark);
                // The dividing line lies on the side facing the page: under the heading, above the
                // button bar. QRect::bottom() is the last row inside, so a heading 60 pixels high
                // from 0 gets its line at 59.
                const int y = role == "heading" ? r.bottom() : r.top();
                p->drawLine(r.left(), y, r.right(), y);
            } else if (role == "detail" || role == "animation") {
                RoundedBox(p, Inner(r), role == "detail" ? 4 : 3, c.Content, c.PanelDark);
            } else if (role == "card") {
                RoundedBox(p, Inner(r), 6, c.Content, Shade(c.Panel, 125));
            } else if (widget && widget->isWindow()) {
                p->fillRect(r, c.Panel);
            }
            // A child widget with none of these roles paints nothing here, so its parent shows
            // through.
            return;
        }
        case PE_PanelLineEdit:
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
                frame && frame->lineWidth > 0)
                DrawField(p, Inner(option->rect), option->state, false);
            return;  // without a frame (inside a drop-down) the field shows through
        // PE_PanelLineEdit has already drawn the edge together with the fill; a second frame would
        // cover it.
        case PE_FrameLineEdit:
            return;
        case PE_FrameFocusRect:
            // Focus shows in the edge colour of buttons and fields.
            if (qobject_cast<const QAbstractButton*>(widget) ||
                qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget))
                return;
            break;
        case PE_PanelTipLabel:
            p->fillRect(option->rect, c.Content);
            p->setPen(c.Edge);
            // A one-pixel pen paints one pixel beyond the rectangle's width and height, hence the
            // cut at the right and bottom.
            p->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, p, widget);
}

void TLogonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                              const QWidget* widget) const {
    const TLogonColors& c = FColors;
    switch (element) {
        case CE_PushButtonBevel:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                DrawButton(p, *button, widget);
                return;
            }
            break;
        case CE_PushButtonLabel:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                // The option is const, so the text colour and state are changed in a copy, and the
                // base style lays out and draws the label from that.
                QStyleOptionButton label(*button);
                const bool enabled = button->state & State_Enabled;
                const QString role = Role(widget);
                // A disabled primary button is filled with PanelDark, so its text takes the
                // lighter Panel colour rather than Text2.
                const QColor text = role == "primary" ? (enabled ? QColor(Qt::white) : c.Panel)
                                    : role == "flat"  ? (enabled ? c.Accent : c.Text2)
                                                      : (enabled ? c.Text : c.Text2);
                label.palette.setColor(QPalette::ButtonText, text);
                label.state &= ~(State_Sunken | State_On);  // the text does not move when pressed
                QProxyStyle::drawControl(element, &label, p, widget);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, p, widget);
}

void TLogonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* p, const QWidget* widget) const {
    const TLogonColors& c = FColors;
    switch (control) {
        case CC_ComboBox:
            // The arrow is the drop-down's own (TDropDown).
            DrawField(p, Inner(option->rect), option->state, false);
            return;
        case CC_ToolButton:
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                DrawField(p, Inner(option->rect), option->state, true);
                QStyleOptionToolButton label(*tool);
                label.rect = subControlRect(control, option, SC_ToolButton, widget);
                // Goes through this class's drawControl, which has no case for tool button labels
                // and leaves the icon and text to the base style.
                drawControl(CE_ToolButtonLabel, &label, p, widget);
                return;
            }
            break;
        case CC_GroupBox:
            if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
                const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
                RoundedBox(p, Inner(frame), 6, c.Panel, c.PanelDark);
                const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
                // Must follow the frame: it wipes the piece of the top edge that runs behind the
                // title, leaving a gap for the text.
                p->fillRect(title, c.Panel);
                p->setPen(box->state & State_Enabled ? c.Text2 : c.PanelDark);
                p->drawText(title, Qt::AlignCenter | Qt::TextShowMnemonic, box->text);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawComplexControl(control, option, p, widget);
}

QRect TLogonStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl sub, const QWidget* widget) const {
    const QRect r = option->rect;
    switch (control) {
        case CC_ComboBox:
            switch (sub) {
                case SC_ComboBoxFrame:
                    return r;
                case SC_ComboBoxArrow:
                    // For a box 120 wide from 0, right() is 119: the arrow covers 99 to 118 and
                    // leaves the last column to the edge. The edit field below ends at 98, just
                    // beside it.
                    return QRect(r.right() - kDropDownWidth, r.top(), kDropDownWidth, r.height());
                case SC_ComboBoxEditField:
                    return r.adjusted(5, 1, -(kDropDownWidth + 1), -1);
                case SC_ComboBoxListBoxPopup:
                    return r;
                default:
                    break;
            }
            break;
        case CC_GroupBox:
            if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
                const QFontMetrics fm = box->fontMetrics;
                const int titleHeight = fm.height();
                // The frame starts halfway down the title, so its top edge meets the middle of the
                // text. With a font 15 high it starts at 7, and the contents start at 17, clear of
                // the title.
                const int frameTop = titleHeight / 2;
                switch (sub) {
                    case SC_GroupBoxFrame:
                        return r.adjusted(0, frameTop, 0, 0);
                    case SC_GroupBoxLabel:
                        return QRect(r.left() + kGroupTitleLeft, r.top(),
                                     fm.horizontalAdvance(box->text) + 4, titleHeight);
                    case SC_GroupBoxContents:
                        return r.adjusted(1, titleHeight + 2, -1, -1);
                    default:
                        break;
                }
            }
            break;
        default:
            break;
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize TLogonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
    switch (type) {
        case CT_PushButton: {
            const int padding = Role(widget) == "flat" ? 6 : 14;
            // A label 30 wide and 15 high gives 56 + 28 + 2 = 86 by 28; a flat button with the
            // same label is 70 wide.
            return {std::max(size.width(), kButtonMinWidth) + 2 * padding + 2,
                    std::max(size.height(), 16) + 12};
        }
        case CT_LineEdit:
            return {size.width() + 2, std::max(size.height() + 8, kFieldHeight)};
        case CT_ComboBox:
            // Has to cover what subControlRect takes off the edit field, 5 + 21 pixels. Contents
            // 80 wide give 110, which leaves a field of 84.
            return {size.width() + 6 + kDropDownWidth + 4,
                    std::max(size.height() + 8, kFieldHeight)};
        default:
            return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

int TLogonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    switch (metric) {
        case PM_DefaultFrameWidth:
        case PM_ComboBoxFrameWidth:
            // QLineEdit reports this as its line width when it has a frame, and drawPrimitive
            // paints the field only for a width above zero. Returning 0 would make the boxes of
            // line edits vanish.
            return 1;
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int TLogonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    // Password fields ask the style for their masking character; this replaces the one the base
    // style would give.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace kep::ui
