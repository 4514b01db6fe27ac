/*
 * Holds a snapshot of the room's captions as rows of text and answers a table view's questions
 * about it. Fill copies votes, authors and captions between beginResetModel and endResetModel, so
 * views drop what they kept of the old rows; later changes in the room show only after another
 * Fill. Text and CaptionIndex do the range checks and choose by layout, and data answers from them
 * by role.
 */
#include "ui/room/uCaptionsModel.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepClientRoom.h"
#include "ui/uShownText.h"

namespace kep::ui {

TCaptionsModel::TCaptionsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TCaptionsModel::Fill(TLayout layout, const TKepClientRoom& room) {
    beginResetModel();
    FLayout = layout;
    FRows.clear();
    // Without an engine or a user name no row counts as own; an empty name would otherwise match a
    // caption with an empty author.
    const std::string own = room.Engine ? room.Engine->OwnUserName() : std::string();
    for (std::size_t i = 0; i < room.CaptionCount(); ++i) {
        const TKepCaption* caption = room.CaptionAt(i);
        TRow row;
        if (caption) {
            row.Votes = QString::number(room.CaptionVotes(i));
            row.Author = ShownText(caption->Author);
            row.Caption = ShownText(caption->Text);
            row.CaptionIndex = static_cast<int>(i);
            // The name is compared as the engine holds it, not in the form ShownText gives.
            row.Own = layout == TLayout::Voting && !own.empty() && caption->Author == own;
        }
        // A null caption still gets its empty row, so row numbers stay equal to engine indices:
        // with caption 1 null, caption 2 stays in row 2.
        FRows.push_back(row);
    }
    if (FRows.isEmpty()) FRows.push_back(TRow{});
    endResetModel();
}

void TCaptionsModel::Clear() {
    beginResetModel();
    FRows = {TRow{}};
    endResetModel();
}

// The prefix of the player's own caption is part of the text, so it is measured, wrapped and given
// to screen readers along with it.
QString TCaptionsModel::Text(int row, int column) const {
    if (row < 0 || row >= FRows.size()) return {};
    const TRow& r = FRows[row];
    if (FLayout == TLayout::Voting)
        return column == 0 ? (r.Own ? OwnPrefix + r.Caption : r.Caption) : QString();
    switch (column) {
        case cVotes:
            return r.Votes;
        case cAuthor:
            return r.Author;
        case cCaption:
            return r.Caption;
        default:
            return {};
    }
}

int TCaptionsModel::CaptionIndex(int row, int column) const {
    if (row < 0 || row >= FRows.size() || column != CaptionColumn()) return -1;
    return FRows[row].CaptionIndex;
}

bool TCaptionsModel::IsOwn(int row) const {
    return FLayout == TLayout::Voting && row >= 0 && row < FRows.size() && FRows[row].Own;
}

int TCaptionsModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children; a count for a valid parent would make the model look like
    // a tree.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TCaptionsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return FLayout == TLayout::Voting ? 1 : 3;
}

QVariant TCaptionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return Text(index.row(), index.column());
        case CaptionIndexRole: {
            const int caption = CaptionIndex(index.row(), index.column());
            return caption < 0 ? QVariant() : QVariant(caption);
        }
        default:
            return {};
    }
}

QVariant TCaptionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (orientation == Qt::Vertical) return section + 1;  // the digit that votes for it
    if (FLayout == TLayout::Voting) return section == 0 ? QStringLiteral("Caption") : QVariant();
    switch (section) {
        case cVotes:
            return QStringLiteral("Votes");
        case cAuthor:
            return QStringLiteral("Author");
        case cCaption:
            return QStringLiteral("Caption");
        default:
            return {};
    }
}

Qt::ItemFlags TCaptionsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace kep::ui
