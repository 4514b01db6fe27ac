#pragma once
// The rows of lvUsers: a snapshot of the current room's users ordered by points, and the
// look of each row (the users-list font, bold flipped on the own row, the away colour,
// the round winner's background while the round ends), handed out through the roles.
// It follows the room's arrivals, departures and changes row by row.
#include "engine/uKepUsersOrder.h"
#include "ui/widgets/uColumnsModel.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kep {
class TKepClient;
class TKepClientRoom;
class TUserProfile;
}  // namespace kep

namespace kep::ui {

class TUsersModel : public TColumnsModel {
    Q_OBJECT

public:
    enum Column { colName, colPoints, colTokens, colRank, colCount };
    static constexpr int UserIdRole = Qt::UserRole + 1;
    static constexpr int RankIndexRole = Qt::UserRole + 2;

    explicit TUsersModel(QObject* parent = nullptr);

    // Rebuilds every row from the current room (none without one): most points first, ties
    // in the room's order; then the look as Restyle.
    void Fill(const TKepClient& engine, const TUserProfile& profile);
    // Brings the rows up to the current room's users: the changes since the last fill or
    // update one by one (rows inserted, removed, changed, moved), or a fill when the room
    // is another one or its changes are too many or no longer known.
    void Update(const TKepClient& engine, const TUserProfile& profile);
    void Clear();
    // Re-reads what the rows' look depends on (status, own name, round winner, fonts and
    // colours) without touching the rows.
    void Restyle(const TKepClient& engine, const TUserProfile& profile);

    int32_t UserIdAt(int row) const;
    QString NameAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct TRow {
        TUsersOrderKey Key;
        int32_t UserId = 0;
        QString Name;
        int32_t Points = 0;
        int32_t Tokens = 0;
        int32_t RankIndex = 0;
        QString RankAbbreviation;
        bool Away = false;
        bool Own = false;
        bool Winner = false;
    };
    // The look of one row from the room, the own name and whether the round ends.
    struct TLookSource {
        const TKepClientRoom* Room;
        QString Own;
        bool Ending;
    };
    static TLookSource LookSource(const TKepClient& engine);
    static void TakeLook(TRow& row, const TUserRecord& user, const TLookSource& look);
    static TRow MakeRow(const TUserRecord& user, const TUsersOrderKey& key,
                        const TLookSource& look);
    // The row a user's key names, or where a row with that key belongs.
    int PlaceOf(const TUsersOrderKey& key) const;
    void ApplyAdded(const TKepRoomUsers& users, int32_t id, const TLookSource& look);
    void ApplyRemoved(int32_t id);
    void ApplyChanged(const TKepRoomUsers& users, int32_t id, const TLookSource& look);

    std::vector<std::unique_ptr<TRow>> FRows;  // a pointer each: an insert moves little
    std::unordered_map<int32_t, TUsersOrderKey> FKeys;  // of every row, by user id
    uint64_t FIdentity = 0;  // the users the rows follow, and how far
    uint64_t FSerial = 0;
    QFont FFont;
    QFont FOwnFont;
    QColor FColor;
    QColor FAwayColor;
    QColor FWinnerColor;
};

}  // namespace kep::ui
