// The image buttons' glyphs: one rounded face in four looks (five for Send) with the
// caption and a small symbol drawn in, and the mask of the face's shape. Masks follow the
// button's rule: darkness is opacity, so black is drawn, white left out, and the
// antialiased rim is grey.
#include "LookDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kep::look {

namespace {

// Paints the picture set of each button in a table and stores it under the button's name plus a
// suffix for the look. DrawButtons passes each entry to GlyphSet, which has Face paint one look at
// a time and Glyph flatten it to plain RGB, while Mask turns the same outline into greys. Face and
// Mask both take the outline from Shape, so that glyph and mask agree at the rim. The symbols are
// functions that draw in a given square with the pen Face has set, and they must leave the painter
// as they found it.
enum class TState { Inactive, Active, Pushed, Disabled };

using TSymbol = std::function<void(QPainter&, const QRectF&)>;

// Filled by position in the table of DrawButtons, so the order of the fields is part of its
// meaning. A new field belongs at the end with a default, or the existing entries shift.
struct TButton {
    std::string Name;
    QSize Size;
    qreal Radius;
    QString Caption;  // empty: a symbol only
    int FontSize;
    TSymbol Symbol;
    // The side of the symbol's square. Face also derives the stroke width and the gap to the
    // caption from it.
    qreal SymbolSize;
    bool SymbolAfter = false;  // the symbol right of the caption
    bool Close = false;  // lit in red
    bool Disabled = false;  // has a disabled glyph
};

QPen SymbolPen(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// --- symbols, drawn in r with the painter's pen colour ----------------------------------

void ArrowLeft(QPainter& p, const QRectF& r) {
    const qreal cy = r.center().y();
    // The shaft ends half a pixel before the tip, so that its round cap doesn't stick out beyond
    // the head's point.
    p.drawLine(QPointF(r.right(), cy), QPointF(r.left() + 0.5, cy));
    p.drawPolyline(QPolygonF{QPointF(r.left() + r.width() * 0.45, r.top()), QPointF(r.left(), cy),
                             QPointF(r.left() + r.width() * 0.45, r.bottom())});
}

// The mirror image of ArrowLeft; a change of proportions has to be made in both.
void ArrowRight(QPainter& p, const QRectF& r) {
    const qreal cy = r.center().y();
    p.drawLine(QPointF(r.left(), cy), QPointF(r.right() - 0.5, cy));
    p.drawPolyline(QPolygonF{QPointF(r.right() - r.width() * 0.45, r.top()), QPointF(r.right(), cy),
                             QPointF(r.right() - r.width() * 0.45, r.bottom())});
}

void Reload(QPainter& p, const QRectF& r) {
    const QRectF c = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
    // from 60 to 350 degrees and leaves a gap of 70 for the arrow head.
    p.drawArc(c, 60 * 16, 290 * 16);
    // the arrow head at the arc's start (60 degrees)
    const qreal a = 60 * M_PI / 180;
    // The sine is subtracted because y grows downwards. In a circle 10 wide the tip lies 2.5 right
    // of the centre and 4.33 above it.
    const QPointF tip(c.center().x() + c.width() / 2 * std::cos(a),
                      c.center().y() - c.height() / 2 * std::sin(a));
    const qreal h = r.width() * 0.42;
    QPainterPath head;
    head.moveTo(tip + QPointF(h * 0.15, -h * 0.55));
    head.lineTo(tip + QPointF(h * 0.55, h * 0.45));
    head.lineTo(tip + QPointF(-h * 0.55, h * 0.25));
    head.closeSubpath();
    p.save();
    // The brush must take the colour before the next line replaces the pen: a NoPen pen is black,
    // and the head would lose the ink colour.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(head);
    p.restore();
}

void Sliders(QPainter& p, const QRectF& r) {
    const qreal k = r.width() * 0.16;
    for (int i = 0; i < 3; ++i) {
        // The three lines lie at 17, 50 and 83 percent of the height, with their knobs at 30, 70
        // and 50 percent of the width.
        const qreal y = r.top() + r.height() * (0.17 + i * 0.33);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        const qreal x = r.left() + r.width() * (i == 1 ? 0.70 : i == 0 ? 0.30 : 0.50);
        p.save();
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(x, y), k, k);
        p.restore();
    }
}

void Person(QPainter& p, const QRectF& r) {
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(
        QRectF(r.center().x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.width() * 0.44));
    QPainterPath body;
    body.moveTo(r.left(), r.bottom());
    // The curve doesn't reach its control points: its top is at 64 percent of the height, (1 + 3 *
    // 0.52 + 3 * 0.52 + 1) / 8. The head ends at 44 percent, which leaves a gap for the neck.
    body.cubicTo(r.left(), r.top() + r.height() * 0.52, r.right(), r.top() + r.height() * 0.52,
                 r.right(), r.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

void Info(QPainter& p, const QRectF& r) {
    p.drawEllipse(r.adjusted(0.4, 0.4, -0.4, -0.4));
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    const qreal w = r.width();
    p.drawEllipse(QPointF(r.center().x(), r.top() + w * 0.28), w * 0.08, w * 0.08);
    p.drawRoundedRect(QRectF(r.center().x() - w * 0.07, r.top() + w * 0.43, w * 0.14, w * 0.36),
                      w * 0.05, w * 0.05);
    p.restore();
}

void Power(QPainter& p, const QRectF& r) {
    const QRectF c = r.adjusted(0.4, 0.8, -0.4, 0);
    // From 125 degrees on by 290 is 55 degrees, so the opening of 70 is centred on the top, where
    // the line goes in.
    p.drawArc(c, 125 * 16, 290 * 16);
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.center().y()));
}

void Plane(QPainter& p, const QRectF& r) {
    QPainterPath plane;
    plane.moveTo(r.left(), r.top() + r.height() * 0.42);
    plane.lineTo(r.right(), r.top());
    plane.lineTo(r.left() + r.width() * 0.62, r.bottom());
    plane.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.58);
    plane.closeSubpath();
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(plane);
    p.restore();
    // the fold
    p.save();
    // After the restore the pen is the symbol's again, so the fold is scaled from its width: 1.8
    // becomes 1.08. The translucent black darkens whatever ink lies under it.
    QPen fold = p.pen();
    fold.setWidthF(fold.widthF() * 0.6);
    fold.setColor(QColor(0, 0, 0, 70));
    p.setPen(fold);
    p.drawLine(QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.58),
               QPointF(r.right(), r.top()));
    p.restore();
}

void Minimize(QPainter& p, const QRectF& r) {
    p.drawLine(QPointF(r.left(), r.bottom()), r.bottomRight());
}

void Maximize(QPainter& p, const QRectF& r) {
    p.drawRect(r);
    // A second line one pixel lower thickens the upper edge into a title bar.
    p.drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
}

void Cross(QPainter& p, const QRectF& r) {
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// --- the face ------------------------------------------------------------------------

QPainterPath Shape(const TButton& b) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, b.Size.width(), b.Size.height()), b.Radius, b.Radius);
    return path;
}

// Paints from the back to the front: the filled shape, the shadow or gloss, the rim, then symbol
// and caption. The rim comes after the shading so that it isn't tinted by it.
void Face(QPainter& p, const TPalette& pal, const TButton& b, TState s) {
    const qreal w = b.Size.width(), h = b.Size.height();
    // A pen one pixel wide is centred on its path, so the half pixel puts the rim on whole pixels
    // inside the picture. The radius is reduced by the same half when it is drawn.
    const QRectF rim(0.5, 0.5, w - 1, h - 1);
    QColor top, bottom, border, ink;
    switch (s) {
        case TState::Inactive:
            top = pal.ButtonTop, bottom = pal.ButtonBottom, border = pal.ButtonBorder,
            ink = pal.ButtonText;
            break;
        case TState::Active:
            top = b.Close ? pal.CloseTop : pal.ActiveTop,
            bottom = b.Close ? pal.CloseBottom : pal.ActiveBottom;
            border = b.Close ? pal.CloseBottom.darker(130) : pal.ActiveBorder, ink = pal.ActiveText;
            break;
        case TState::Pushed:
            // The darker colour is on top here, the reverse of a raised face, so the pressed
            // button looks sunk.
            top = b.Close ? pal.CloseBottom.darker(115) : pal.PushedTop;
            bottom = b.Close ? pal.CloseBottom : pal.PushedBottom;
            border = b.Close ? pal.CloseBottom.darker(140) : pal.ActiveBorder, ink = pal.ActiveText;
            break;
        case TState::Disabled:
            top = pal.DisabledFill, bottom = pal.DisabledFill.darker(pal.Dark ? 110 : 104);
            border = pal.DisabledBorder, ink = pal.DisabledText;
            break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(0, h, top, bottom));
    p.drawPath(Shape(b));
    if (s == TState::Pushed) {
        // sunk: a shadow inside the upper rim
        p.setBrush(Vertical(0, 4, QColor(0, 0, 0, 70), QColor(0, 0, 0, 0)));
        // The shadow has faded to nothing at y = 4, before the rectangle ends at 6, so no lower
        // edge is seen.
        p.drawRoundedRect(QRectF(1, 1, w - 2, 5), b.Radius - 1, b.Radius - 1);
    } else if (s != TState::Disabled) {
        // raised: a gloss on the upper half
        p.setBrush(Vertical(0, h / 2,
                            QColor(255, 255, 255,
                                   s == TState::Active ? 46
                                   : pal.Dark          ? 22
                                                       : 120),
                            QColor(255, 255, 255, 0)));
        p.drawRoundedRect(QRectF(1, 1, w - 2, h / 2), b.Radius - 1, b.Radius - 1);
    }
    // Without this the rim's rectangle would be filled with the shading left in the brush.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(rim, b.Radius - 0.5, b.Radius - 0.5);

    // symbol and caption, centred as one group
    const QFont font = Font(std::max(b.FontSize, 1), true);
    const QFontMetricsF fm(font);
    const qreal textWidth = b.Caption.isEmpty() ? 0 : fm.horizontalAdvance(b.Caption);
    // A gap is needed just where there is something on both sides of it: a symbol of 11 beside a
    // caption gets 6.05, a symbol alone 0.
    const qreal gap = b.Caption.isEmpty() || !b.Symbol ? 0 : b.SymbolSize * 0.55;
    const qreal symbolWidth = b.Symbol ? b.SymbolSize : 0;
    const qreal group = textWidth + gap + symbolWidth;
    // For a caption 30 wide with a symbol of 11 the group is 47.05, so on a button 134 wide it
    // starts at 43.475.
    qreal x = (w - group) / 2;
    const qreal symbolTop = (h - b.SymbolSize) / 2;
    auto symbol = [&](qreal at) {
        if (!b.Symbol) return;
        // Symbols of 11 and 12 get the stronger stroke, those of 9 and less the thinner one, which
        // keeps small shapes from filling up.
        p.setPen(SymbolPen(ink, b.SymbolSize >= 11 ? 1.8 : 1.4));
        p.setBrush(Qt::NoBrush);
        b.Symbol(p, QRectF(at, symbolTop, b.SymbolSize, b.SymbolSize));
    };
    if (!b.SymbolAfter) {
        symbol(x);
        x += symbolWidth + gap;
    }
    if (!b.Caption.isEmpty()) {
        p.setFont(font);
        // an engraved line under the text on light faces
        if (s == TState::Inactive && !pal.Dark) {
            p.setPen(QColor(255, 255, 255, 160));
            // Drawn 0.8 lower and before the ink, so that the text covers it and just a light edge
            // shows below the letters.
            p.drawText(QRectF(x, 0.8, textWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter,
                       b.Caption);
        }
        p.setPen(ink);
        p.drawText(QRectF(x, 0, textWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter, b.Caption);
        x += textWidth + gap;
    }
    if (b.SymbolAfter) symbol(x);
}

// The glyph's colours wherever the mask draws; left-out pixels take the panel colour.
QImage Glyph(const QImage& face, const QColor& outside) {
    // This format keeps colours unmultiplied by alpha: a half covered red rim pixel stays 255 and
    // not about 128. As the alpha is dropped below and the mask carries the coverage, a multiplied
    // colour would give a dark rim.
    QImage argb = face.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB888);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            out.setPixelColor(
                x, y,
                qAlpha(px[x]) == 0 ? outside : QColor(qRed(px[x]), qGreen(px[x]), qBlue(px[x])));
    }
    return out;
}

QImage Mask(const TButton& b) {
    const QImage shape = Draw(b.Size, [&](QPainter& p) { p.fillPath(Shape(b), Qt::black); });
    QImage out(shape.size(), QImage::Format_RGB888);
    for (int y = 0; y < shape.height(); ++y) {
        // No conversion here, so Draw has to return a 32 bit format with alpha. Just the alpha is
        // read, which is the same whether the colours are multiplied or not.
        const auto* px = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            // Full coverage of 255 becomes black, none becomes white, and a rim pixel with 64
            // becomes the light grey 191.
            const int g = 255 - qAlpha(px[x]);
            out.setPixelColor(x, y, QColor(g, g, g));
        }
    }
    return out;
}

void GlyphSet(const TPalette& pal, const TButton& b, TPictures& out) {
    // Each look is painted on its own fresh picture, so nothing of one state shows in another.
    // Uncovered corners get the panel's colour, which blends in even where a picture is shown
    // without its mask.
    auto face = [&](TState s) {
        return Glyph(Draw(b.Size, [&](QPainter& p) { Face(p, pal, b, s); }), pal.Panel);
    };
    out[b.Name + "_active.bmp"] = face(TState::Active);
    out[b.Name + "_inactive.bmp"] = face(TState::Inactive);
    out[b.Name + "_pushed.bmp"] = face(TState::Pushed);
    out[b.Name + "_mask.bmp"] = Mask(b);
    // Without the flag no disabled picture is stored under this name, so whoever looks it up must
    // allow for its absence.
    if (b.Disabled) out[b.Name + "_disabled.bmp"] = face(TState::Disabled);
}

}  // namespace

void DrawButtons(const TPalette& pal, TPictures& out) {
    // The values after the symbol size are SymbolAfter, Close and Disabled. Buttons without a
    // caption have a font size of 0, which Face raises to 1 before it asks for a font.
    const std::vector<TButton> buttons{
        {"bt_back", {134, 24}, 6, QStringLiteral("Back"), 12, ArrowLeft, 11},
        {"bt_refresh", {96, 24}, 6, QStringLiteral("Refresh"), 12, Reload, 11},
        {"bt_next", {128, 24}, 6, QStringLiteral("Next"), 12, ArrowRight, 11, true},
        {"bt_settings", {115, 16}, 8, QStringLiteral("Settings"), 11, Sliders, 9},
        {"bt_myinfo", {115, 16}, 8, QStringLiteral("My info"), 11, Person, 9},
        {"bt_about", {115, 16}, 8, QStringLiteral("About"), 11, Info, 9},
        {"bt_quit", {115, 16}, 8, QStringLiteral("Quit"), 11, Power, 9},
        {"bt_minimize", {18, 15}, 3.5, {}, 0, Minimize, 7},
        {"bt_maximize", {18, 15}, 3.5, {}, 0, Maximize, 7},
        {"bt_close", {18, 15}, 3.5, {}, 0, Cross, 6.5, false, true},
        {"bt_send", {70, 28}, 6, QStringLiteral("Send"), 12, Plane, 12, true, false, true},
    };
    for (const TButton& b : buttons) GlyphSet(pal, b, out);
}

}  // namespace kep::look
