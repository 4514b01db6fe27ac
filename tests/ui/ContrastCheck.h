#pragma once
// Every text a window draws, checked for contrast where it is drawn: the text's colour as
// the window's palette, style sheet or model hands it out, against the background as the
// grabbed picture shows it behind the text (the colour most of its place is painted in).
// Body texts need 4.5:1, disabled texts and large headings 3:1.
#include "ui/chat/uChatView.h"
#include "ui/look/uContrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace kep::test {

// The colour most pixels of rect (in picture's logical coordinates) have, leaving out the
// text's own colour (a short bold text on a shaded strip may cover more pixels than any
// one shade of the strip).
inline QColor DominantColour(const QImage& picture, const QRect& rect,
                             const QColor& text = QColor()) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect r = QRect(rect.topLeft() * ratio, rect.size() * ratio).intersected(picture.rect());
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = picture.pixel(x, y) | 0xFF000000u;
            if (text.isValid() && QColor::fromRgb(c) == text) continue;
            if (const int n = ++counts[c]; n > bestCount) bestCount = n, best = c;
        }
    return QColor::fromRgb(best);
}

// The colour in rect with the most contrast to background: the text's own colour where its
// strokes cover whole pixels (for texts whose colour a style sheet keeps to itself).
inline QColor StrongestColour(const QImage& picture, const QRect& rect, const QColor& background) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect r = QRect(rect.topLeft() * ratio, rect.size() * ratio).intersected(picture.rect());
    QColor best = background;
    double bestRatio = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            if (const double cr = ui::ContrastRatio(c, background); cr > bestRatio)
                bestRatio = cr, best = c;
        }
    return best;
}

// What names a failing text in a message.
struct TContrastFailure {
    std::string Where;
    double Ratio, Needed;
};

inline std::vector<TContrastFailure> UnreadableTexts(QWidget& window,
                                                     const QStringList& exempt = {}) {
    std::vector<TContrastFailure> out;
    const QImage picture = window.grab().toImage();
    const auto check = [&](const QString& where, const QColor& text, const QColor& background,
                           bool large) {
        const double needed = large ? ui::kLargeContrast : ui::kBodyContrast;
        const double ratio = ui::ContrastRatio(text, background);
        if (ratio + 1e-6 < needed)
            out.push_back({(where + " " + text.name() + " on " + background.name()).toStdString(),
                           ratio, needed});
    };
    const auto placeOf = [&](const QWidget* w, QRect r) {
        return QRect(w->mapTo(&window, r.topLeft()), r.size());
    };
    const auto isLarge = [](const QWidget* w, const QFont& f) {
        const int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96 / 72);
        return !w->isEnabled() || px >= 18 || (f.bold() && px >= 14);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // A dialog the window owns is a window of its own, checked on its own picture.
        if (w->window() != &window) continue;
        if (!w->isVisible() || w->width() <= 2 || w->height() <= 2 ||
            exempt.contains(w->objectName()))
            continue;
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QString name =
            w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
        const QColor fg = w->palette().color(group, w->foregroundRole());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
            check(name, fg, DominantColour(picture, placeOf(l, l->contentsRect()), fg),
                  isLarge(l, l->font()));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Image buttons draw only their pictures; their text is a name.
            if (b->text().trimmed().isEmpty() || b->inherits("kep::ui::TImageButton")) continue;
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                QRect r = b->rect();
                r.setLeft(r.left() + 20);  // the text, not the box
                check(name, fg, DominantColour(picture, placeOf(b, r), fg), isLarge(b, b->font()));
            } else {
                // A button's face changes with its state (default, checked, hovered) in ways
                // its palette does not tell: its text is read from the picture, inside its edge.
                const QRect at = placeOf(b, b->rect().adjusted(4, 4, -4, -4));
                const QColor bg = DominantColour(picture, at);
                check(name, StrongestColour(picture, at, bg), bg, isLarge(b, b->font()));
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text().isEmpty()) continue;
            check(name, e->palette().color(group, QPalette::Text),
                  DominantColour(picture, placeOf(e, e->rect())), !e->isEnabled());
        } else if (auto* chat = qobject_cast<ui::TChatView*>(w)) {
            const QColor bg =
                DominantColour(picture, placeOf(chat->viewport(), chat->viewport()->rect()));
            for (QTextBlock block = chat->document()->begin(); block.isValid();
                 block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    if (f.text().trimmed().isEmpty()) continue;
                    const QBrush brush = f.charFormat().foreground();
                    const QColor c = brush.style() == Qt::NoBrush
                                         ? chat->palette().color(group, QPalette::Text)
                                         : brush.color();
                    check(name + " \"" + f.text().left(24) + "\"", c, bg, false);
                }
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            const QColor bg =
                DominantColour(picture, placeOf(t->viewport(), t->viewport()->rect()));
            for (QTextBlock block = t->document()->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    if (f.text().trimmed().isEmpty()) continue;
                    const QBrush brush = f.charFormat().foreground();
                    const QColor c = brush.style() == Qt::NoBrush
                                         ? t->palette().color(group, QPalette::Text)
                                         : brush.color();
                    check(name + " \"" + f.text().left(24) + "\"", c, bg, !t->isEnabled());
                }
        } else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model()) {
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s) || h->sectionSize(s) < 8) continue;
                if (h->model()->headerData(s, h->orientation()).toString().trimmed().isEmpty())
                    continue;
                const QRect r(h->sectionViewportPosition(s) + 2, 2, h->sectionSize(s) - 4,
                              h->height() - 4);
                const QRect at = placeOf(h->viewport(), r);
                const QColor bg = DominantColour(picture, at);
                check(QStringLiteral("%1 section %2").arg(name).arg(s),
                      StrongestColour(picture, at, bg), bg, false);
            }
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QImage view = v->viewport()->grab().toImage();
            QAbstractItemModel* m = v->model();
            for (int row = 0; row < std::min(m->rowCount(), 40); ++row)
                for (int col = 0; col < m->columnCount(); ++col) {
                    const QModelIndex i = m->index(row, col);
                    const QRect cell = v->visualRect(i);
                    if (cell.isEmpty() || !v->viewport()->rect().intersects(cell)) continue;
                    if (m->data(i, Qt::DisplayRole).toString().trimmed().isEmpty()) continue;
                    if (v->selectionModel() && v->selectionModel()->isSelected(i)) continue;
                    const QVariant brush = m->data(i, Qt::ForegroundRole);
                    const QColor c = brush.isValid() ? brush.value<QBrush>().color()
                                                     : v->palette().color(group, QPalette::Text);
                    const QVariant back = m->data(i, Qt::BackgroundRole);
                    const QColor bg =
                        back.isValid() ? back.value<QBrush>().color() : DominantColour(view, cell);
                    check(QStringLiteral("%1 row %2 col %3").arg(name).arg(row).arg(col), c, bg,
                          !v->isEnabled());
                }
        }
    }
    return out;
}

inline std::string Describe(const std::vector<TContrastFailure>& failures) {
    std::string s;
    for (const TContrastFailure& f : failures)
        s += f.Where + " (" + std::to_string(f.Ratio).substr(0, 4) + ":1, needs " +
             std::to_string(f.Needed).substr(0, 3) + ")\n";
    return s;
}

}  // namespace kep::test
