/*
 * Paints one column as a picture picked by the row's rank index and hands the other columns to the
 * base delegate. Painting and measuring both take the index from the model's RankIndexRole and go
 * through PictureFor, so they agree on which rows have a picture; an index outside the set gives a
 * null one.
 */
#include "ui/chat/uRankDelegate.h"

#include "ui/chat/uUsersModel.h"

#include <QApplication>
#include <QPainter>

namespace kep::ui {

TRankDelegate::TRankDelegate(int rankColumn, QObject* parent)
    : QStyledItemDelegate(parent), FRankColumn(rankColumn) {}

void TRankDelegate::SetPictures(std::vector<QPixmap> pictures) { FPictures = std::move(pictures); }

QPixmap TRankDelegate::PictureFor(int rankIndex) const {
    if (rankIndex < 0 || static_cast<std::size_t>(rankIndex) >= FPictures.size()) return {};
    return FPictures[static_cast<std::size_t>(rankIndex)];
}

void TRankDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (index.column() != FRankColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The list's own background, whatever the row's (selection, the winner's), then the
    // picture; the abbreviation is not drawn.
    const QWidget* view = option.widget;
    painter->fillRect(option.rect, view ? view->palette().brush(QPalette::Base)
                                        : option.palette.brush(QPalette::Base));

    const QPixmap picture = PictureFor(index.data(TUsersModel::RankIndexRole).toInt());
    if (picture.isNull()) return;
    // The size in layout units, not in pixels: a 32 by 32 picture with a device pixel ratio of 2
    // takes 16 by 16, and in a 50 by 20 cell it starts 17 across and 2 down.
    const QSizeF size = picture.deviceIndependentSize();
    const QRect& cell = option.rect;
    const QPointF at(cell.x() + (cell.width() - size.width()) / 2.0,
                     cell.y() + (cell.height() - size.height()) / 2.0);
    painter->drawPixmap(at.toPoint(), picture);
}

QSize TRankDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == FRankColumn) {
        // Two units of room on each side: a 16 by 16 picture asks for at least 20 by 20.
        const QPixmap picture = PictureFor(index.data(TUsersModel::RankIndexRole).toInt());
        if (!picture.isNull())
            hint = hint.expandedTo(picture.deviceIndependentSize().toSize() + QSize(4, 4));
    }
    return hint;
}

}  // namespace kep::ui
