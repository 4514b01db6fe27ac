/*
 * Answers the column half of a table model from a span of column designs, leaving rows and cell
 * data to the subclass. The span is not copied, so its table must stay alive as long as the model.
 */
#include "ui/widgets/uColumnsModel.h"

namespace kep::ui {

TColumnsModel::TColumnsModel(std::span<const TColumnDesign> columns,
                             std::optional<Qt::Alignment> headerAlignment, QObject* parent)
    : QAbstractTableModel(parent), FColumns(columns), FHeaderAlignment(headerAlignment) {}

int TColumnsModel::columnCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no columns.
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // ColumnDesign indexes the span unchecked, so the section is checked first.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString(ColumnDesign(section).Caption);
    if (role == Qt::TextAlignmentRole && FHeaderAlignment) return QVariant(*FHeaderAlignment);
    return {};
}

Qt::ItemFlags TColumnsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace kep::ui
