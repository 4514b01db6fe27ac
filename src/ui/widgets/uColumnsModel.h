#pragma once
// TColumnsModel: a read-only table of fixed columns, each with its caption and design
// width; what the rooms and users lists share (column count, headers, item flags). Rows and
// their data are the subclass's.
#include <QAbstractTableModel>

#include <optional>
#include <span>

namespace kep::ui {

struct TColumnDesign {
    const char* Caption;
    int Width;
};

class TColumnsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // columns: a table that outlives the model (a constant of the subclass).
    TColumnsModel(std::span<const TColumnDesign> columns,
                  std::optional<Qt::Alignment> headerAlignment, QObject* parent);

    int columnCount(const QModelIndex& parent = {}) const override;
    // Captions for display and for screen readers; the alignment when one was given.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int DesignWidth(int column) const { return ColumnDesign(column).Width; }

protected:
    const TColumnDesign& ColumnDesign(int column) const {
        return FColumns[static_cast<std::size_t>(column)];
    }

private:
    std::span<const TColumnDesign> FColumns;
    std::optional<Qt::Alignment> FHeaderAlignment;
};

}  // namespace kep::ui
