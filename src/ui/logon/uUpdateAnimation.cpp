#include "ui/logon/uUpdateAnimation.h"

#include "ui/look/uLook.h"
#include "ui/uColors.h"

#include <QPainter>
#include <QPainterPath>

namespace kep::ui {

namespace {
// Where each picture sits and how large our own drawing of it is.
struct TPlace {
    QPoint At;
    QSize Size;
};
TPlace PlaceOf(int index) {
    switch (index) {
    case 2: return {{20, 62}, {24, 24}};     // the download, moving
    case 3: return {{6, 52}, {44, 44}};      // the service
    case 4: return {{352, 24}, {72, 66}};    // the player's computer
    default: return {{300, 58}, {32, 32}};   // 1, 6, 5: the tray filling up, stacked
    }
}

const QColor kBlue = designed::FocusFrame;
const QColor kOrange{0xE3, 0x8B, 0x2C};
const QColor kGreen{0x3B, 0x8E, 0x44};

void DrawService(QPainter& p, QRectF r) {
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
    g.setColorAt(0, QColor(0x4A, 0x86, 0xC8));
    g.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    r.adjust(1, 1, -1, -1);
    p.drawEllipse(r);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.28, 0, -r.width() * 0.28, 0));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    const qreal dy = r.height() * 0.25;
    p.drawLine(QPointF(r.left() + 4, r.center().y() - dy), QPointF(r.right() - 4, r.center().y() - dy));
    p.drawLine(QPointF(r.left() + 4, r.center().y() + dy), QPointF(r.right() - 4, r.center().y() + dy));
}

void DrawComputer(QPainter& p, QRectF r) {
    const QRectF screen(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x3F, 0x47));
    p.drawRoundedRect(screen, 5, 5);
    QLinearGradient g(screen.topLeft(), screen.bottomRight());
    g.setColorAt(0, QColor(0xE4, 0xEF, 0xFA));
    g.setColorAt(1, QColor(0xB5, 0xCF, 0xEA));
    p.setBrush(g);
    p.drawRoundedRect(screen.adjusted(4, 4, -4, -4), 2, 2);
    p.setBrush(QColor(0x3A, 0x3F, 0x47));
    const qreal cx = r.center().x();
    p.drawRect(QRectF(cx - 5, screen.bottom(), 10, r.height() * 0.14));
    p.drawRoundedRect(QRectF(cx - 20, r.bottom() - 6, 40, 5), 2, 2);
}

void DrawDownload(QPainter& p, QRectF r) {
    r.adjust(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal cx = r.center().x();
    p.drawLine(QPointF(cx, r.top() + 5), QPointF(cx, r.bottom() - 6));
    p.drawPolyline(QPolygonF({QPointF(cx - 5, r.bottom() - 11), QPointF(cx, r.bottom() - 6),
                              QPointF(cx + 5, r.bottom() - 11)}));
}

// The tray: a third full (1), two thirds (6), full with a tick (5).
void DrawTray(QPainter& p, QRectF r, int index) {
    r.adjust(1.5, 1.5, -1.5, -1.5);
    const qreal level = index == 1 ? 1.0 / 3 : index == 6 ? 2.0 / 3 : 1.0;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 5, 5);
    QPainterPath clip;
    clip.addRoundedRect(r, 5, 5);
    p.save();
    p.setClipPath(clip);
    p.setBrush(index == 5 ? kGreen : kBlue);
    p.drawRect(QRectF(r.left(), r.bottom() - r.height() * level, r.width(), r.height() * level));
    p.restore();
    p.setPen(QPen(index == 5 ? kGreen : kBlue, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 5, 5);
    if (index == 5) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(r.left() + 7, r.center().y()),
                                  QPointF(r.center().x() - 2, r.bottom() - 8),
                                  QPointF(r.right() - 6, r.top() + 8)}));
    }
}
} // namespace

TAnimationPicture::TAnimationPicture(int index, const QPixmap& picture, QWidget* parent)
    : QWidget(parent), FIndex(index), FPicture(picture) {
    setObjectName(QStringLiteral("Image%1").arg(index));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const TPlace place = PlaceOf(index);
    resize(picture.isNull() ? place.Size : picture.deviceIndependentSize().toSize());
    move(place.At);
}

void TAnimationPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!FPicture.isNull()) {
        p.drawPixmap(rect(), FPicture);
        return;
    }
    const QRectF r = rect();
    switch (FIndex) {
    case 2: DrawDownload(p, r); break;
    case 3: DrawService(p, r); break;
    case 4: DrawComputer(p, r); break;
    default: DrawTray(p, r, FIndex); break;
    }
}

TUpdateAnimation::TUpdateAnimation(const TLook& look, QWidget* parent) : QWidget(parent) {
    setObjectName("Panel1");
    setAccessibleName("Download the latest version");
    // The fixed pictures first, the tray pictures stacked 1, 6, 5, the moving one on top.
    for (int index : {3, 4, 1, 6, 5, 2}) {
        auto* image = new TAnimationPicture(index, look.UpdatePicture(index), this);
        FImages[index - 1] = image;
        if (index == 1 || index == 5 || index == 6) image->hide();
    }
    FTimer.setInterval(kStepMs);
    connect(&FTimer, &QTimer::timeout, this, &TUpdateAnimation::Step);
}

const std::vector<QPoint>& TUpdateAnimation::PassPositions() {
    static const std::vector<QPoint> positions = [] {
        std::vector<QPoint> out;
        for (int i = 0; i <= 6; ++i) out.emplace_back(20 + 4 * i, 62 - 4 * i);  // up to (44, 38)
        for (int left = 48; left <= 280; left += 4) {
            out.emplace_back(left, 38);
            if (left == 240) out.emplace_back(left, 38);  // a short rest at the top
        }
        for (int i = 1; i <= 5; ++i) out.emplace_back(280 + 4 * i, 38 + 4 * i);  // to (300, 58)
        return out;
    }();
    return positions;
}

QPoint TUpdateAnimation::EndPosition(int pass) {
    if (pass == 1) return {304, 62};
    if (pass == 2) return {302, 60};
    return {300, 224};  // below the visible part
}

void TUpdateAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The route of the download, through the centres of its positions.
    const auto& positions = PassPositions();
    const QPointF half(12, 12);
    QPainterPath route(positions.front() + half);
    route.lineTo(QPointF(44, 38) + half);
    route.lineTo(QPointF(280, 38) + half);
    route.lineTo(QPointF(300, 58) + half);
    QPen pen(palette().color(QPalette::WindowText), 1.4, Qt::DotLine, Qt::RoundCap);
    QColor c = pen.color();
    c.setAlpha(90);
    pen.setColor(c);
    p.setPen(pen);
    p.drawPath(route);
}

TAnimationPicture* TUpdateAnimation::Image(int index) const {
    return index >= 1 && index <= 6 ? FImages[index - 1] : nullptr;
}

void TUpdateAnimation::Start() {
    FIndex = 0;
    FTimer.setInterval(kStepMs);
    FTimer.start();
}

void TUpdateAnimation::Stop() { FTimer.stop(); }

void TUpdateAnimation::Step() {
    const auto& positions = PassPositions();
    TAnimationPicture* moving = Image(2);
    if (FIndex < positions.size()) {
        moving->move(positions[FIndex++]);
        if (FTimer.interval() != kStepMs) FTimer.setInterval(kStepMs);
        update();
        return;
    }
    moving->move(EndPosition(FPass));
    Image(FPass == 1 ? 1 : FPass == 2 ? 6 : 5)->show();
    if (FPass < 3) ++FPass;
    FIndex = 0;
    FTimer.setInterval(kPauseMs);
    update();
}

} // namespace kep::ui
