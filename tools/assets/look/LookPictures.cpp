// The logo, the rank pictures and the update animation of the logon wizard.
#include "LookDraw.h"

#include <cmath>

namespace kep::look {

void DrawLogo(const TPalette& pal, TPictures& out) {
    out["logo.bmp"] =
        Flatten(Draw({240, 80},
                     [&](QPainter& p) {
                         // Covers everything with Content first, so the text edges blend into it;
                         // Flatten then only drops the alpha channel.
                         p.fillRect(QRectF(0, 0, 240, 80), pal.Content);
                         DrawMark(p, QRectF(10, 8, 64, 64), true);
                         p.setFont(Font(38, true));
                         p.setPen(pal.Dark ? pal.AccentTop : pal.Accent);
                         // Bottom-aligned in a box that ends at 52, where the tagline's box
                         // starts, so the two lines stay close together.
                         p.drawText(QRectF(86, 6, 150, 46), Qt::AlignLeft | Qt::AlignBottom,
                                    QStringLiteral("Zumvo"));
                         p.setFont(Font(13, false));
                         p.setPen(pal.Text2);
                         p.drawText(QRectF(88, 52, 150, 18), Qt::AlignLeft | Qt::AlignVCenter,
                                    QStringLiteral("Wendle caption game"));
                     }),
                pal.Content);
}

namespace {

const QColor kAqua(0, 255, 255);
// Fixed, since DrawRanks gets no palette: the soft rim pixels are blended for a light list in
// either look.
const QColor kListBackground(0xEEEDED);

QPainterPath Shield() {
    QPainterPath s;
    s.moveTo(2, 1.5);
    s.lineTo(14, 1.5);
    s.lineTo(14, 7.5);
    s.cubicTo(14, 11.5, 11, 13.5, 8, 15);
    s.cubicTo(5, 13.5, 2, 11.5, 2, 7.5);
    s.closeSubpath();
    return s;
}

// Ten points alternate between the outer and inner radius, 36 degrees apart. y grows downwards, so
// starting at -90 degrees puts the first tip on top: centre (8, 7.6) with radii 4.6 and 1.9 gives
// (8, 3), then about (9.12, 6.06).
QPainterPath Star(QPointF c, qreal outer, qreal inner) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    return star;
}

// y is the height of the tip, and the arms fall 2.2 below it. The pen stays set on p, so whatever
// is drawn next is stroked with it.
void Chevron(QPainter& p, qreal y, const QColor& c) {
    p.setPen(QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(5, y + 2.2), QPointF(8, y), QPointF(11, y + 2.2)});
}

// Antialiased over the list's light background, aqua where the picture leaves a pixel
// mostly uncovered (aqua is the transparent colour).
QImage OverAqua(const QImage& picture) {
    const QImage flat = Flatten(picture, kListBackground);
    QImage out = flat.copy();
    // Coverage is read from picture, because the flattened copy has no alpha. Alpha 95 turns into
    // pure aqua, while 96 (about 38 percent) keeps its blend with the list colour; aqua itself is
    // not mixed in, so the rim takes no tint from it.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) < 96) out.setPixelColor(x, y, kAqua);
    return out;
}

}  // namespace

void DrawRanks(TPictures& out) {
    struct TRank {
        QColor Top, Bottom, Ink;
    };
    // The index ties three things together: the colours here, the emblem in the switch below and
    // the number in the picture's name. Reordering the rows alone would put colours on the wrong
    // emblem.
    const TRank ranks[6] = {
        {QColor::fromRgb(0xB6C0CA), QColor::fromRgb(0x8593A2),
         QColor::fromRgb(0xFFFFFF)},  // Newbie: slate
        {QColor::fromRgb(0xD99A62), QColor::fromRgb(0x9A5B2C),
         QColor::fromRgb(0xFFF4E6)},  // Mortal: bronze
        {QColor::fromRgb(0xE4E8EC), QColor::fromRgb(0x98A2AD),
         QColor::fromRgb(0x37424F)},  // High Mortal: silver
        {QColor::fromRgb(0xF7D463), QColor::fromRgb(0xC98F12),
         QColor::fromRgb(0x5A3A00)},  // Avatar: gold
        {QColor::fromRgb(0x3F86CF), QColor::fromRgb(0x003873),
         QColor::fromRgb(0xF6CF55)},  // High Avatar: blue and gold
        {QColor::fromRgb(0xC4455E), QColor::fromRgb(0x6E1530),
         QColor::fromRgb(0xF8D45C)},  // Hero: crimson and gold
    };
    for (int i = 0; i < 6; ++i) {
        const TRank& r = ranks[i];
        const QImage picture = Draw({16, 16}, [&](QPainter& p) {
            const QPainterPath shield = Shield();
            p.fillPath(shield, Vertical(1.5, 15, r.Top, r.Bottom));
            // The outline follows the shield's lower colour; darker(135) divides its brightness by
            // 1.35, so the gold's 201 becomes about 149.
            p.setPen(QPen(r.Bottom.darker(135), 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shield);
            // Without this the outline pen would also stroke the filled emblems; Chevron sets a
            // pen of its own.
            p.setPen(Qt::NoPen);
            p.setBrush(r.Ink);
            switch (i) {
                case 0:
                    p.drawEllipse(QPointF(8, 7.5), 2, 2);
                    break;
                case 1:
                    Chevron(p, 6, r.Ink);
                    break;
                case 2:
                    Chevron(p, 4.2, r.Ink);
                    Chevron(p, 8, r.Ink);
                    break;
                case 3:
                    p.drawPath(Star(QPointF(8, 7.6), 4.6, 1.9));
                    break;
                case 4:
                    // Smaller and higher than the star before, to clear the bar: its lower tips
                    // end near 7.3 + 4.2 * 0.81 = 10.7, and the bar starts at 12.
                    p.drawPath(Star(QPointF(8, 7.3), 4.2, 1.75));
                    p.drawRect(QRectF(5, 12, 6, 0.9));
                    break;
                case 5: {
                    QPainterPath crown;
                    crown.moveTo(4, 11);
                    crown.lineTo(3.5, 5);
                    crown.lineTo(6, 7.5);
                    crown.lineTo(8, 3.5);
                    crown.lineTo(10, 7.5);
                    crown.lineTo(12.5, 5);
                    crown.lineTo(12, 11);
                    crown.closeSubpath();
                    p.drawPath(crown);
                    break;
                }
            }
        });
        out["rank_" + std::to_string(i) + ".bmp"] = OverAqua(picture);
    }
}

namespace {

// Centre of the new version's path: it starts over the globe and ends in the computer.
const QPolygonF kRoute{QPointF(31, 73), QPointF(55, 49), QPointF(291, 49), QPointF(311, 69),
                       QPointF(315, 73)};

void Globe(QPainter& p, QPointF c, qreal r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(c + QPointF(0, 1.5), r, r);
    // The light sits up and to the left. The far rim is about 1.53 r away from it, so the dark
    // colour is reached just inside that rim.
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.5);
    g.setColorAt(0, QColor::fromRgb(0x5FA2E2));
    g.setColorAt(1, QColor::fromRgb(0x0B4A8C));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    for (qreal k : {-0.5, 0.0, 0.5}) {
        const qreal y = c.y() + k * r;
        // Half the chord at this height, so the line ends on the rim: r 23 and k 0.5 give about
        // 19.9, k 0 the full 23.
        const qreal half = std::sqrt(r * r - (k * r) * (k * r));
        p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }
}

// The first fill is opaque and covers the whole picture, so the backing colour given to Flatten
// does not show.
void Screen(QPainter& p, int filled) {
    // filled: 1 or 2 thirds downloading, 3 done
    p.fillRect(QRectF(0, 0, 56, 36),
               Vertical(0, 36, QColor::fromRgb(0x1F5C9E), QColor::fromRgb(0x0A3566)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(6, 5, 44, 6), 3, 3);
    p.setBrush(filled == 3 ? QColor::fromRgb(0x5CC97A) : QColor::fromRgb(0xF4C842));
    // Grows over the pale track to 14.7, 29.3 and 44 wide; 44.0 keeps the division from cutting to
    // whole numbers. More than 3 would run past the track.
    p.drawRoundedRect(QRectF(6, 5, 44.0 * filled / 3, 6), 3, 3);
    if (filled == 3) {
        p.setBrush(QColor::fromRgb(0x3FA55B));
        p.drawEllipse(QPointF(28, 24), 8.5, 8.5);
        p.setPen(QPen(QColor::fromRgb(0xFFFFFF), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(24, 24.2), QPointF(27, 27.2), QPointF(32.5, 20.8)});
    } else {
        // a small arrow into the tray while it arrives
        p.setPen(QPen(QColor::fromRgb(0xFFFFFF), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 16), QPointF(12, 25));
        p.drawPolyline(QPolygonF{QPointF(8.5, 22), QPointF(12, 25.5), QPointF(15.5, 22)});
        p.drawLine(QPointF(7, 29), QPointF(17, 29));
    }
}

}  // namespace

// The palette colours only the two labels; the other colours are fixed and stay the same in both
// looks.
void DrawUpdate(const TPalette& pal, TPictures& out) {
    // Image3: the backdrop, the web site on the left, the dotted route, the labels
    out["update_3.bmp"] = Flatten(
        Draw({340, 100},
             [&](QPainter& p) {
                 p.fillRect(QRectF(0, 0, 340, 100),
                            Vertical(0, 100, QColor::fromRgb(0xF6F5F4), QColor::fromRgb(0xE4E3E2)));
                 QPainterPath route;
                 route.moveTo(kRoute[0]);
                 for (int i = 1; i < kRoute.size(); ++i) route.lineTo(kRoute[i]);
                 QPen dots(QColor::fromRgb(0x003873), 2, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
                 // The same blue at alpha 90, about 35 percent, so the dots stay faint. It has to
                 // be set before setPen, which copies the pen.
                 dots.setColor(QColor(0, 0x38, 0x73, 90));
                 p.setPen(dots);
                 p.setBrush(Qt::NoBrush);
                 p.drawPath(route);
                 // Painted over the route, whose first point is the globe's centre, so the dots
                 // come out from behind the rim at about (47, 57).
                 Globe(p, QPointF(31, 73), 23);
                 p.setFont(Font(11, true));
                 p.setPen(pal.Text2);
                 p.drawText(QRectF(4, 14, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
                            QStringLiteral("Web site"));
                 p.drawText(QRectF(200, 14, 136, 16), Qt::AlignRight | Qt::AlignVCenter,
                            QStringLiteral("Your computer"));
             }),
        QColor::fromRgb(0xEEEDED));
    // Image2: the new version, a parcel
    out["update_2.bmp"] = Flatten(
        Draw({22, 22},
             [&](QPainter& p) {
                 // The corners around the parcel stay visible, so they take a flat colour close to
                 // the backdrop along the route's level stretch: at y 49 its red is 246 - 18 *
                 // 0.49 = 237, here 238.
                 p.fillRect(QRectF(0, 0, 22, 22), QColor::fromRgb(0xEEEDED));
                 p.setPen(Qt::NoPen);
                 p.setBrush(QColor(0, 0, 0, 40));
                 p.drawRoundedRect(QRectF(2, 4, 19, 17.5), 3, 3);
                 p.setBrush(Vertical(2, 21, QColor::fromRgb(0xF7D46A), QColor::fromRgb(0xD9A21E)));
                 p.drawRoundedRect(QRectF(1.5, 3, 19, 17), 3, 3);
                 p.setBrush(QColor(255, 255, 255, 70));
                 p.drawRoundedRect(QRectF(1.5, 3, 19, 5), 3, 3);
                 p.setBrush(QColor::fromRgb(0xA9760C));
                 p.drawRect(QRectF(9.5, 3, 3, 17));
                 p.setPen(QPen(QColor::fromRgb(0x8A5E05), 0.8));
                 p.setBrush(Qt::NoBrush);
                 p.drawRoundedRect(QRectF(1.5, 3, 19, 17), 3, 3);
                 p.drawLine(QPointF(1.5, 8), QPointF(20.5, 8));
             }),
        QColor::fromRgb(0xEEEDED));
    // Image4: the computer
    out["update_4.bmp"] = Flatten(
        Draw({64, 56},
             [&](QPainter& p) {
                 // the backdrop's light where the computer stands (42 to 98 of it)
                 p.fillRect(QRectF(0, 0, 64, 56), Vertical(-42, 58, QColor::fromRgb(0xF6F5F4),
                                                           QColor::fromRgb(0xE4E3E2)));
                 p.setPen(Qt::NoPen);
                 p.setBrush(Vertical(44, 56, QColor::fromRgb(0xA7ABB1), QColor::fromRgb(0x7D828A)));
                 // The casing is painted over the neck later: the neck starts at 43 and the casing
                 // ends at 44, so no gap opens between them.
                 p.drawRect(QRectF(28, 43, 8, 8));
                 p.drawRoundedRect(QRectF(16, 50, 32, 5), 2.5, 2.5);
                 p.setBrush(Vertical(0, 44, QColor::fromRgb(0x50555D), QColor::fromRgb(0x2B2F35)));
                 p.drawRoundedRect(QRectF(0, 0, 64, 44), 4, 4);
                 p.setBrush(QColor::fromRgb(0x12161B));
                 p.drawRect(QRectF(4, 4, 56, 36));
                 // The same 56 x 36 as the pictures Screen paints; the two sizes have to change
                 // together.
                 p.fillRect(QRectF(4, 4, 56, 36),
                            Vertical(4, 40, QColor::fromRgb(0x2A3B50), QColor::fromRgb(0x141D29)));
             }),
        QColor::fromRgb(0xE9E8E7));
    // Image1, Image6, Image5: the computer's screen, a third, two thirds, then done
    out["update_1.bmp"] = Flatten(Draw({56, 36}, [&](QPainter& p) { Screen(p, 1); }), Qt::black);
    out["update_6.bmp"] = Flatten(Draw({56, 36}, [&](QPainter& p) { Screen(p, 2); }), Qt::black);
    out["update_5.bmp"] = Flatten(Draw({56, 36}, [&](QPainter& p) { Screen(p, 3); }), Qt::black);
}

}  // namespace kep::look
