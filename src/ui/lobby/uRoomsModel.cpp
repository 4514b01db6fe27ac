/*
 * Holds the lobby's rooms as rows of ready texts for a table view. Fill takes a snapshot of the
 * engine's rooms, and data then answers the view from the copied texts without asking the engine
 * again. So a change in the engine is not seen here until the next Fill. Each row keeps its room
 * id beside the texts, and RoomIdAt and RoomIdRole lead from a row back to the room.
 */
#include "ui/lobby/uRoomsModel.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepLobbyOrder.h"
#include "protocol/uVocabulary.h"
#include "ui/uShownText.h"

namespace kep::ui {

namespace {

// Caption and width of each column, in the order of the Column enum. That order also indexes the
// texts built in Fill, so a new column has to be added at the same position in all three.
constexpr std::array<TColumnDesign, TRoomsModel::colCount> kColumns{{
    {"N", 20},
    {"Room name", 200},
    {"Publicity", 100},
    {"Cleanness", 80},
    {"Game", 80},
    {"Users", 70},
    {"Description", 300},
}};

// Names and descriptions come from the server: its control characters shown, not drawn.
QString Text(std::string_view s) { return ShownText(s); }

}  // namespace

TRoomsModel::TRoomsModel(QObject* parent)
    : TColumnsModel(kColumns, Qt::AlignLeft | Qt::AlignVCenter, parent) {}

void TRoomsModel::Fill(const TKepClient& engine) {
    // The rows are replaced between begin and end of a reset, so views drop their old indexes; a
    // selection is lost with them and has to be restored by the caller.
    beginResetModel();
    FRows.clear();
    // Counts places in the sorted lobby from 1, so the first column shows the position, not the
    // room id.
    int number = 0;
    for (const TKepClientRoom* room : LobbyOrder(engine)) {
        TRow row;
        row.RoomId = room->Id();
        // The vocabulary lookups clear the top bit and answer empty outside their tables.
        row.Texts = {QString::number(++number),
                     Text(room->Name()),
                     Text(PublicityName(room->Publicity())),
                     Text(CleannessName(room->Cleanness())),
                     Text(GameStateName(room->GameState())),
                     Text(UsersText(*room)),
                     Text(room->Description())};
        FRows.push_back(std::move(row));
    }
    endResetModel();
}

void TRoomsModel::Clear() {
    // An empty model is left alone, which spares the views a reset without effect.
    if (FRows.empty()) return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

int32_t TRoomsModel::RoomIdAt(int row) const {
    // The negative test comes first: cast to size_t, -1 would become a huge number. A caller can
    // thus pass the -1 of "no selection" and get -1 back.
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return -1;
    return FRows[static_cast<std::size_t>(row)].RoomId;
}

int TRoomsModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

QVariant TRoomsModel::data(const QModelIndex& index, int role) const {
    // Rejects an index that is invalid, out of range or of another model, so the row and column
    // below can be used without further checks.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TRow& row = FRows[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.Texts[static_cast<std::size_t>(index.column())];
        case Qt::AccessibleTextRole: {
            // A screen reader hears the column with the value; an empty cell says so.
            const QString& text = row.Texts[static_cast<std::size_t>(index.column())];
            // For example "Users: 5", or "Description: none" for an empty cell.
            return QString("%1: %2").arg(ColumnDesign(index.column()).Caption,
                                         text.isEmpty() ? QStringLiteral("none") : text);
        }
        case Qt::ToolTipRole:
            // Name and description are free texts that may be wider than their columns, so the tip
            // gives them whole; other columns have no tip.
            return index.column() == colDescription || index.column() == colName
                       ? row.Texts[static_cast<std::size_t>(index.column())]
                       : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == colNumber || index.column() == colUsers
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case RoomIdRole:
            return row.RoomId;
        default:
            return {};
    }
}

}  // namespace kep::ui
