#pragma once
// The rows of lvRooms: a snapshot of the engine's lobby in the shared lobby order, with the
// texts of each column copied; the rooms themselves stay in the engine.
#include "ui/widgets/uColumnsModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kep {
class TKepClient;
}  // namespace kep

namespace kep::ui {

class TRoomsModel : public TColumnsModel {
    Q_OBJECT

public:
    enum Column {
        colNumber,
        colName,
        colPublicity,
        colCleanness,
        colGame,
        colUsers,
        colDescription,
        colCount
    };
    static constexpr int RoomIdRole = Qt::UserRole + 1;

    explicit TRoomsModel(QObject* parent = nullptr);

    // Rebuilds every row from the engine's rooms: most users first, ties in list order.
    void Fill(const TKepClient& engine);
    void Clear();
    // The room id a row carries, or -1 for a row that does not exist.
    int32_t RoomIdAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct TRow {
        int32_t RoomId = 0;
        std::array<QString, colCount> Texts;
    };
    std::vector<TRow> FRows;
};

}  // namespace kep::ui
