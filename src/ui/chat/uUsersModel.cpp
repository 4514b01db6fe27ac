#include "ui/chat/uUsersModel.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepUsersOrder.h"
#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"
#include "storage/uUserProfile.h"
#include "ui/look/uSkinStyle.h"
#include "ui/uColors.h"
#include "ui/uShownText.h"
#include "ui/widgets/uFonts.h"

#include <array>

namespace kep::ui {

namespace {

constexpr std::array<TColumnDesign, TUsersModel::colCount> kColumns{{
    {"User name", 100},
    {"Points", 50},
    {"Tokens", 56},
    {"Rank", 50},
}};

QString RankName(int32_t index) {
    const TRank* rank = RankAt(index);
    return rank ? QString::fromUtf8(rank->Name.data(), static_cast<qsizetype>(rank->Name.size())) : QString();
}

} // namespace

TUsersModel::TUsersModel(QObject* parent) : TColumnsModel(kColumns, std::nullopt, parent) {}

void TUsersModel::Fill(const TKepClient& engine, const TUserProfile& profile) {
    beginResetModel();
    FRows.clear();
    if (const TKepClientRoom* room = engine.CurrentRoom()) {
        for (const TUserRecord& u : UsersOrder(*room)) {
            TRow row;
            row.UserId = u.UserId;
            row.Name = ShownText(u.UserName);
            row.Points = u.Points;
            row.Tokens = u.Tokens;
            row.RankIndex = u.RankIndex;
            row.RankAbbreviation = ShownText(u.RankAbbreviation);
            FRows.push_back(std::move(row));
        }
    }
    endResetModel();
    Restyle(engine, profile);
}

void TUsersModel::Clear() {
    if (FRows.empty()) return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TUsersModel::Restyle(const TKepClient& engine, const TUserProfile& profile) {
    FFont = ToQFont(profile.UsersListFont);
    FOwnFont = FFont;
    FOwnFont.setBold(!FFont.bold());
    const TSkinColors colours = SkinColors(profile);
    FColor = PlayerColour(colours, profile.UsersListFont.Color);
    FAwayColor = PlayerColour(colours, profile.AwayColor, kDefaultAwayColor);
    FWinnerColor = colours.Winner;

    const TKepClientRoom* room = engine.CurrentRoom();
    const QString own = QString::fromStdString(engine.OwnUserName());
    const bool ending = room && WithoutTopBit(room->GameState()) == gsEnding;
    for (TRow& row : FRows) {
        const auto user = room ? room->FindUser(row.UserId) : std::nullopt;
        row.Away = user && user->Status != 0;
        row.Own = row.Name == own;
        row.Winner = ending && room->IsRoundWinner(row.Name.toStdString());
    }
    if (!FRows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

int32_t TUsersModel::UserIdAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return 0;
    return FRows[static_cast<std::size_t>(row)].UserId;
}

QString TUsersModel::NameAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return {};
    return FRows[static_cast<std::size_t>(row)].Name;
}

int TUsersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}


QVariant TUsersModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TRow& row = FRows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case colName: return row.Name;
        case colPoints: return QString::number(row.Points);
        case colTokens: return QString::number(row.Tokens);
        default: return row.RankAbbreviation;  // kept for copying; the picture is drawn instead
        }
    case Qt::AccessibleTextRole:
        switch (column) {
        case colName: return row.Away ? row.Name + " (away)" : row.Name;
        case colPoints: return QString("%1 points").arg(row.Points);
        case colTokens: return QString("%1 tokens").arg(row.Tokens);
        default: return RankName(row.RankIndex);
        }
    case Qt::ToolTipRole:
        return column == colRank ? QVariant(RankName(row.RankIndex)) : QVariant();
    case Qt::FontRole:
        return row.Own && column == colName ? FOwnFont : FFont;  // only the own name stands out
    case Qt::ForegroundRole:
        return row.Away ? FAwayColor : FColor;
    case Qt::BackgroundRole:
        return row.Winner ? QVariant(FWinnerColor) : QVariant();
    case Qt::TextAlignmentRole:
        return column == colPoints || column == colTokens ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case UserIdRole:
        return row.UserId;
    case RankIndexRole:
        return row.RankIndex;
    default:
        return {};
    }
}

} // namespace kep::ui
