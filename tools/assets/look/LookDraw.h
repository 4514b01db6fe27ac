#pragma once
// The designed look's drawing: every picture at twice its design size, painted in design
// coordinates (the painter is scaled), so the same code draws both looks crisply.
#include "LookPalette.h"

#include "ui/look/uLookEntries.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>
#include <string>

namespace kep::look {

constexpr int kScale = ui::kLookScale;

using TPaint = std::function<void(QPainter&)>;
using TPictures = std::map<std::string, QImage>;

// A transparent picture of the design size (pixels twice that), painted by paint.
QImage Draw(QSize design, const TPaint& paint);
// The picture over an opaque background, as a bitmap holds it.
QImage Flatten(const QImage& picture, const QColor& background);
QFont Font(int pixelSize, bool bold, bool narrow = false);
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& a, const QColor& b);
// The colour of a vertical gradient at y.
QColor Mix(const QColor& a, const QColor& b, qreal t);

// The program's mark (rounded square, picture card and speech bubble) in rect.
void DrawMark(QPainter& p, const QRectF& rect, bool detailed);

// Skin-table pictures of the title area and frame, then the glyph sets, then the logo.
void DrawFrame(const TPalette& pal, TPictures& out);
void DrawButtons(const TPalette& pal, TPictures& out);
void DrawLogo(const TPalette& pal, TPictures& out);
// Ours only: the rank pictures (aqua behind) and the update animation.
void DrawRanks(TPictures& out);
void DrawUpdate(const TPalette& pal, TPictures& out);
// The program icon at size x size pixels.
QImage DrawIcon(int size);

}  // namespace kep::look
