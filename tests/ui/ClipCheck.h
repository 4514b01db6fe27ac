#pragma once
// Every text a window shows, checked to fit where it is drawn: a button's or check box's
// wanted size (its text, icon and the style's margins) inside its size, a label's text
// inside its contents, a list's rows and header as high as their font with its descenders.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QWidget>

#include <string>
#include <vector>

namespace kep::test {

inline std::vector<std::string> ClippedTexts(QWidget& window, const QStringList& exempt = {}) {
    std::vector<std::string> out;
    const auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName())
            .toStdString();
    };
    const auto size = [](QSize s) {
        return std::to_string(s.width()) + "x" + std::to_string(s.height());
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisible() || exempt.contains(w->objectName())) continue;
        if (w->width() <= 1 && w->height() <= 1) continue;  // a text for screen readers only
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Image buttons show pictures of the design size; their text is a name.
            if (b->text().trimmed().isEmpty() || b->inherits("kep::ui::TImageButton")) continue;
            const QSize wanted = b->sizeHint();
            if (wanted.width() > b->width() + 1 || wanted.height() > b->height() + 1)
                out.push_back(name(b) + " \"" + b->text().toStdString() + "\" wants " +
                              size(wanted) + " in " + size(b->size()));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
            if (l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;  // sized by its place
            const QRect room =
                l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const QFontMetrics fm(l->font());
            QSize wanted;
            if (l->wordWrap())
                wanted = QSize(room.width(), l->heightForWidth(l->width()) - 2 * l->margin() -
                                                 (l->height() - l->contentsRect().height()));
            else
                wanted = fm.size(Qt::TextShowMnemonic, l->text());
            if (wanted.width() > room.width() + 1 || wanted.height() > room.height() + 1)
                out.push_back(name(l) + " \"" + l->text().left(30).toStdString() + "\" wants " +
                              size(wanted) + " in " + size(room.size()));
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->orientation() != Qt::Horizontal || h->count() == 0) continue;
            const int need = QFontMetrics(h->font()).height();
            if (h->height() < need)
                out.push_back(name(h) + " header " + std::to_string(h->height()) +
                              " high for a font of " + std::to_string(need));
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w);
                   v && v->model() && v->model()->rowCount() > 0) {
            const QModelIndex first = v->model()->index(0, 0);
            const QRect row = v->visualRect(first);
            if (row.isEmpty()) continue;
            const QVariant font = v->model()->data(first, Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : v->font());
            // A row of wrapped text is as high as its lines; one line at the least.
            if (row.height() < fm.height())
                out.push_back(name(v) + " row " + std::to_string(row.height()) +
                              " high for a font of " + std::to_string(fm.height()));
        }
    }
    return out;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace kep::test
