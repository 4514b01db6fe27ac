#pragma once
// TLogonStyle: the look of the logon wizard and the small dialogs (about box, password
// prompt), drawn by code: the designed colours, or the skin's by role when a skin is set,
// so every one of them looks the same. The wizard is the first window of every start; a
// style sheet made its first paint a quarter slower and its memory larger.
//
// Controls take their part of the look from the property "role": on widgets "heading",
// "buttonbar", "detail", "animation", "card"; on labels "headingText", "subHeadingText",
// "info", "status", "note"; on push buttons "primary" and "flat". Links (TLinkLabel) take
// the accent colour.
#include "ui/uColors.h"

#include <QColor>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace kep::ui {

// The look's colours, worked out once from the skin colours.
struct TLogonColors {
    QColor Text, Text2, Panel, PanelDark, Edge, Disabled, Content, ButtonTop, ButtonBottom;
    QColor Accent;  // focus and links, lifted on a dark skin so that it still reads
    QColor Button, ButtonLight, ButtonDark;  // the primary button
    explicit TLogonColors(const TSkinColors& colors);
};

class TLogonStyle : public QProxyStyle {
public:
    // Owned by owner (the window that uses it).
    TLogonStyle(const TSkinColors& colors, QObject* owner);

    // Gives root and every control inside it this style, the palette and the fonts of their
    // roles. Controls added later are given it by another call on their parent.
    void Apply(QWidget* root);

    const TLogonColors& Colors() const { return FColors; }

    void polish(QWidget* widget) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void ApplyOne(QWidget* widget) const;
    // A field's box (line edit, drop-down, tool button): fill and edge by its state.
    void DrawField(QPainter* painter, const QRectF& rect, QStyle::State state,
                   bool toolButton) const;
    void DrawButton(QPainter* painter, const QStyleOptionButton& option,
                    const QWidget* widget) const;

    TLogonColors FColors;
    QPalette FPalette;
};

}  // namespace kep::ui
