#pragma once
// Draws the "Rank" column of lvUsers: the row's rank picture centred in the cell, no text.
// Every other column is Qt's own drawing.
#include <QPixmap>
#include <QStyledItemDelegate>

#include <vector>

namespace kep::ui {

class TRankDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TRankDelegate(int rankColumn, QObject* parent = nullptr);

    // The pictures by rank index (ilRanks); a null or missing picture draws nothing.
    void SetPictures(std::vector<QPixmap> pictures);
    QPixmap PictureFor(int rankIndex) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int FRankColumn;
    std::vector<QPixmap> FPictures;
};

}  // namespace kep::ui
