// The title area, the button strip, the bevel frame around the work area, the captions
// title and the time-left display's face.
#include "LookDraw.h"

namespace kep::look {

namespace {

constexpr int kTitleHeight = 100;
constexpr qreal kTrayTop = 70;  // the raised tray behind the navigation buttons

// Background of the title: a soft vertical light, the accent along the top edge.
void TitleBackground(QPainter& p, const TPalette& pal, qreal width) {
    p.fillRect(QRectF(0, 0, width, kTitleHeight),
               Vertical(0, kTitleHeight, pal.TitleTop, pal.TitleBottom));
    p.fillRect(QRectF(0, 0, width, 2), Vertical(0, 2, pal.AccentTop, pal.Accent));
    p.fillRect(QRectF(0, 2, width, 1), QColor(255, 255, 255, pal.Dark ? 18 : 120));
}

// A rounded well sunk into the panel, around a control that fills it.
void Well(QPainter& p, const TPalette& pal, const QRectF& r, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.Highlight);
    p.drawRoundedRect(r.translated(0, 1), 5, 5);
    p.setBrush(pal.Shadow);
    p.drawRoundedRect(r, 5, 5);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(1, 1.2, -1, -0.6), 4, 4);
}

void TopLeft(const TPalette& pal, TPictures& out) {
    out["panel_top_left.bmp"] = Draw({186, 100}, [&](QPainter& p) {
        TitleBackground(p, pal, 186);
        p.fillRect(QRectF(0, 0, 1, 100), pal.Edge);
        // the brand: the mark and the service's name
        DrawMark(p, QRectF(16, 10, 20, 20), false);
        p.setFont(Font(16, true));
        p.setPen(pal.Dark ? pal.Text : pal.Accent);
        p.drawText(QRectF(42, 9, 70, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Zumvo"));
        // behind the own photo (51 x 50 at 118,28); lConnected draws its own frame, so
        // nothing is left empty when the connection time is not shown
        Well(p, pal, QRectF(115, 25, 57, 56), pal.DkPanel);
        // a silhouette for while the photo is not there
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(pal.DkPanel, pal.Highlight, 0.45));
        p.drawEllipse(QPointF(143.5, 46), 9, 9.5);
        QPainterPath body;
        body.addRoundedRect(QRectF(127, 59, 33, 22), 12, 12);
        p.setClipRect(QRectF(116, 26, 55, 53));
        p.drawPath(body);
        p.setClipping(false);
    });
}

void TopMiddle(const TPalette& pal, TPictures& out) {
    out["panel_top_middle.bmp"] = Draw({8, 100}, [&](QPainter& p) { TitleBackground(p, pal, 8); });
}

void TopRight(const TPalette& pal, TPictures& out) {
    out["panel_top_right.bmp"] = Draw({466, 100}, [&](QPainter& p) {
        TitleBackground(p, pal, 466);
        // the tray rises from the button strip below it and holds Back, Refresh and Next
        QPainterPath tray;
        tray.addRoundedRect(QRectF(100, kTrayTop, 400, 60), 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, pal.Dark ? 70 : 22));
        p.drawPath(tray.translated(0, -1));
        p.fillPath(tray, Vertical(kTrayTop, 100, Mix(pal.Strip, pal.TitleBottom, 0.45), pal.Strip));
        p.setClipRect(QRectF(100, kTrayTop, 366, 3));
        p.setPen(QPen(QColor(255, 255, 255, pal.Dark ? 30 : 140), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(100.5, kTrayTop + 0.5, 400, 60), 10, 10);
        p.setClipping(false);
        p.fillRect(QRectF(465, 0, 1, 100), pal.Edge);
    });
}

void Strip(const TPalette& pal, TPictures& out) {
    out["panel_buttons.bmp"] = Draw({8, 15}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 8, 15), Vertical(0, 15, pal.Strip, pal.StripBottom));
        p.fillRect(QRectF(0, 14, 8, 1), pal.Dark ? pal.Edge : pal.Shadow);
    });
}

// The bevels: panel colour, a soft shadow falling onto the work area's edge and a dark
// line right along it; the window's own edge on the outer sides.
void Bevels(const TPalette& pal, TPictures& out) {
    const QColor fill = pal.Panel;
    const QColor line = pal.Dark ? pal.Edge : pal.Shadow;
    const QColor deep = Mix(pal.Panel, line, 0.35);
    auto shade = [&](QPainter& p, QRectF r, bool horizontal, bool towardsEnd) {
        QLinearGradient g = horizontal ? QLinearGradient(r.left(), 0, r.right(), 0)
                                       : QLinearGradient(0, r.top(), 0, r.bottom());
        g.setColorAt(towardsEnd ? 0 : 1, fill);
        g.setColorAt(towardsEnd ? 1 : 0, deep);
        p.fillRect(r, g);
    };
    out["bevel_lt.bmp"] = Draw({22, 22}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 22, 22), fill);
        p.fillRect(QRectF(0, 0, 1, 22), pal.Edge);
    });
    out["bevel_rt.bmp"] = Draw({22, 22}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 22, 22), fill);
        p.fillRect(QRectF(21, 0, 1, 22), pal.Edge);
    });
    out["bevel_top.bmp"] = Draw({8, 22}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 8, 22), fill);
        shade(p, QRectF(0, 17, 8, 4), false, true);
        p.fillRect(QRectF(0, 21, 8, 1), line);
    });
    out["bevel_left.bmp"] = Draw({23, 8}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 23, 8), fill);
        p.fillRect(QRectF(0, 0, 1, 8), pal.Edge);
        p.fillRect(QRectF(1, 0, 1, 8), pal.Highlight);
        shade(p, QRectF(19, 0, 3, 8), true, true);
        p.fillRect(QRectF(22, 0, 1, 8), line);
    });
    out["bevel_right.bmp"] = Draw({23, 8}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 23, 8), fill);
        p.fillRect(QRectF(0, 0, 1, 8), line);
        shade(p, QRectF(1, 0, 3, 8), true, false);
        p.fillRect(QRectF(21, 0, 1, 8), QColor(0, 0, 0, 20));
        p.fillRect(QRectF(22, 0, 1, 8), pal.Edge);
    });
    out["bevel_bottom.bmp"] = Draw({8, 23}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 8, 23), fill);
        p.fillRect(QRectF(0, 0, 8, 1), line);
        shade(p, QRectF(0, 1, 8, 3), false, false);
        p.fillRect(QRectF(0, 22, 8, 1), pal.Edge);
    });
    out["bevel_lb.bmp"] = Draw({23, 23}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 23, 23), fill);
        p.fillRect(QRectF(0, 0, 1, 23), pal.Edge);
        p.fillRect(QRectF(1, 0, 1, 22), pal.Highlight);
        shade(p, QRectF(19, 0, 3, 1), true, true);
        p.fillRect(QRectF(22, 0, 1, 1), line);
        p.fillRect(QRectF(0, 22, 23, 1), pal.Edge);
    });
    out["bevel_rb.bmp"] = Draw({23, 23}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 23, 23), fill);
        p.fillRect(QRectF(0, 0, 1, 1), line);
        p.fillRect(QRectF(22, 0, 1, 23), pal.Edge);
        p.fillRect(QRectF(0, 22, 23, 1), pal.Edge);
    });
}

// A tab hanging from the top of the work area: rounded lower corners, a thin accent line.
void CaptionsTitle(const TPalette& pal, TPictures& out) {
    const QColor top = pal.Dark ? pal.TitleTop : QColor::fromRgb(0xF4F3F2);
    const QColor bottom = pal.Dark ? pal.DkPanel : QColor::fromRgb(0xDAD9D8);
    const QColor border = pal.Dark ? pal.Edge : pal.ButtonBorder;
    auto body = [&](QPainter& p, qreal left, qreal width) {
        p.fillRect(QRectF(0, 0, 12, 26), pal.Panel);
        QPainterPath tab;
        tab.addRoundedRect(QRectF(left, -10, width, 35.5), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, pal.Dark ? 60 : 25));
        p.drawPath(tab.translated(0, 0.8));
        p.fillPath(tab, Vertical(0, 26, top, bottom));
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tab);
        p.fillRect(QRectF(0, 0, 12, 2), Vertical(0, 2, pal.AccentTop, pal.Accent));
    };
    out["panel_title_left.bmp"] = Draw({12, 26}, [&](QPainter& p) { body(p, 0.5, 40); });
    out["panel_title_right.bmp"] = Draw({12, 26}, [&](QPainter& p) { body(p, -28.5, 40); });
    out["panel_title_middle.bmp"] = Draw({8, 26}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 8, 26), Vertical(0, 26, top, bottom));
        p.fillRect(QRectF(0, 25, 8, 1), border);
        p.fillRect(QRectF(0, 25.8, 8, 0.2), QColor(0, 0, 0, 25));
        p.fillRect(QRectF(0, 0, 8, 2), Vertical(0, 2, pal.AccentTop, pal.Accent));
    });
}

// The face behind the seven-segment time left: an amber display in a dark bezel. The
// corners take the title's colour where it sits (48 to 84 of the title).
void Timer(const TPalette& pal, TPictures& out) {
    out["timer.bmp"] = Draw({50, 36}, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 50, 36), Vertical(0, 36, Mix(pal.TitleTop, pal.TitleBottom, 0.48),
                                                  Mix(pal.TitleTop, pal.TitleBottom, 0.84)));
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(0, 36, QColor::fromRgb(0x5B6068), QColor::fromRgb(0x2E3238)));
        p.drawRoundedRect(QRectF(0, 0, 50, 36), 6, 6);
        p.setBrush(QColor::fromRgb(0x1E2126));
        p.drawRoundedRect(QRectF(1.5, 1.5, 47, 33), 4.5, 4.5);
        QLinearGradient face(0, 2, 0, 34);
        face.setColorAt(0, QColor::fromRgb(0xF6D77A));
        face.setColorAt(0.5, QColor::fromRgb(0xEFC653));
        face.setColorAt(1, QColor::fromRgb(0xE2B43A));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(2.5, 2.5, 45, 31), 3.5, 3.5);
        // a faint glare over the top half
        p.setBrush(QColor(255, 255, 255, 46));
        p.drawRoundedRect(QRectF(3.5, 3, 43, 12), 3, 3);
    });
}

}  // namespace

void DrawFrame(const TPalette& pal, TPictures& out) {
    TopLeft(pal, out);
    TopMiddle(pal, out);
    TopRight(pal, out);
    Strip(pal, out);
    Bevels(pal, out);
    CaptionsTitle(pal, out);
    Timer(pal, out);
}

}  // namespace kep::look
