#pragma once
// The rows of lvUsers: a snapshot of the current room's users ordered by points, and the
// look of each row (the users-list font, bold flipped on the own row, the away colour,
// the round winner's background while the round ends), handed out through the roles.
#include "ui/widgets/uColumnsModel.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

namespace kep {
class TKepClient;
class TUserProfile;
} // namespace kep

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
    std::vector<TRow> FRows;
    QFont FFont;
    QFont FOwnFont;
    QColor FColor;
    QColor FAwayColor;
    QColor FWinnerColor;
};

} // namespace kep::ui
