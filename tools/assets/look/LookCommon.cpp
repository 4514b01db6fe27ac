/*
 * Makes the pixel surfaces and holds the painting helpers that the picture code builds on. Draw
 * hands a scaled painter to a callback, which works in design coordinates, and returns a
 * transparent picture; Flatten turns such a picture into an opaque one without an alpha channel.
 * DrawMark paints into whatever painter it is given, so it serves inside a Draw callback and in
 * DrawIcon, which bypasses Draw and works in real pixels.
 */
#include "LookDraw.h"

namespace kep::look {

QImage Draw(QSize design, const TPaint& paint) {
    QImage image(design * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(kScale, kScale);
    paint(p);
    return image;
}

// The picture is already in real pixels, so it is laid down unscaled. The painter is ended before
// the conversion to 24 bits reads the result.
QImage Flatten(const QImage& picture, const QColor& background) {
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    p.end();
    return out.convertToFormat(QImage::Format_RGB888);
}

// The size counts in the painter's units, so under Draw it grows with kScale. Hinting is off so
// that glyph shapes scale without snapping to the pixel grid.
QFont Font(int pixelSize, bool bold, bool narrow) {
    QFont f(narrow ? QStringLiteral("Liberation Sans Narrow") : QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& a, const QColor& b) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// t runs from 0 (all a) to 1 (all b); alpha is not mixed, the result is opaque. Adding 0.5 before
// the cut to int rounds to nearest: 239 to 212 at t 0.48 gives 226.54, hence 226.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// All measures are fractions of the width of r, so r is expected to be square; its height is not
// read. The outer save and restore give the caller back its transform, pen and brush.
void DrawMark(QPainter& p, const QRectF& r, bool detailed) {
    const qreal s = r.width();
    p.save();
    p.translate(r.topLeft());
    // the tile
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    p.fillPath(tile, Vertical(0, s, QColor::fromRgb(0x2F72B8), QColor::fromRgb(0x003873)));
    p.setPen(QPen(QColor(0, 0x28, 0x55), s / 48.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    // the picture card, slightly turned
    if (detailed) {
        p.save();
        // The origin moves close to the card's centre first, so the card turns about itself and
        // not about the tile's corner.
        p.translate(s * 0.42, s * 0.40);
        p.rotate(-8);
        const QRectF card(-s * 0.30, -s * 0.24, s * 0.60, s * 0.46);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(card.translated(s * 0.015, s * 0.03), s * 0.05, s * 0.05);
        p.setBrush(QColor::fromRgb(0xFFFFFF));
        p.drawRoundedRect(card, s * 0.05, s * 0.05);
        const QRectF photo = card.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04);
        p.setBrush(Vertical(photo.top(), photo.bottom(), QColor::fromRgb(0xBFDCF5),
                            QColor::fromRgb(0x8FC0EA)));
        p.drawRect(photo);
        p.setBrush(QColor::fromRgb(0xE4B424));
        p.drawEllipse(QPointF(photo.right() - s * 0.11, photo.top() + s * 0.10), s * 0.055,
                      s * 0.055);
        QPainterPath hills;
        hills.moveTo(photo.left(), photo.bottom());
        hills.lineTo(photo.left(), photo.bottom() - s * 0.07);
        hills.lineTo(photo.left() + s * 0.16, photo.top() + s * 0.12);
        hills.lineTo(photo.left() + s * 0.28, photo.bottom() - s * 0.10);
        hills.lineTo(photo.left() + s * 0.36, photo.top() + s * 0.20);
        hills.lineTo(photo.right(), photo.bottom() - s * 0.06);
        hills.lineTo(photo.right(), photo.bottom());
        hills.closeSubpath();
        p.setBrush(QColor::fromRgb(0x2E6AA8));
        p.drawPath(hills);
        p.restore();
    }
    // the caption bubble
    const QRectF bubble = detailed ? QRectF(s * 0.40, s * 0.52, s * 0.50, s * 0.32)
                                   : QRectF(s * 0.16, s * 0.22, s * 0.68, s * 0.46);
    QPainterPath b;
    b.addRoundedRect(bubble, bubble.height() * 0.42, bubble.height() * 0.42);
    QPainterPath tail;
    const qreal tx = bubble.left() + bubble.width() * (detailed ? 0.70 : 0.30);
    tail.moveTo(tx - s * 0.07, bubble.bottom() - s * 0.02);
    tail.lineTo(tx + (detailed ? s * 0.08 : -s * 0.08), bubble.bottom() + s * 0.12);
    tail.lineTo(tx + s * 0.06, bubble.bottom() - s * 0.02);
    tail.closeSubpath();
    // One joined outline: the tail overlaps the bubble by 0.02 s, and the translucent shadow would
    // be darker there if the two were filled apart.
    b = b.united(tail);
    if (detailed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(b.translated(0, s * 0.02));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(detailed ? QColor::fromRgb(0xF4C842) : QColor::fromRgb(0xFFFFFF));
    p.drawPath(b);
    // three dots: the caption being written
    p.setBrush(detailed ? QColor::fromRgb(0x5A4300) : QColor::fromRgb(0x003873));
    const qreal dot = bubble.height() * 0.11;
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(bubble.center().x() + i * dot * 3.2, bubble.center().y()), dot, dot);
    p.restore();
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Small icons get thinner margins: 48 gives 3, 32 gives 1, 16 gives 0.5. Below 32 pixels the
    // mark drops the card and shows a larger bubble.
    const qreal margin = size >= 48 ? size / 16.0 : size / 32.0;
    DrawMark(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size >= 32);
    p.end();
    return image;
}

}  // namespace kep::look
