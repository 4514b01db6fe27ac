/*
 * Keeps a sorted copy of the room's users as table rows and answers the views from it. Update
 * replays the room's changes on the rows when it can and otherwise leaves the work to Fill, which
 * rebuilds them. Rows are found by binary search on their order key: FKeys gives the key for a
 * user id and PlaceOf the row for a key, so the row's key, its entry in FKeys and its place must
 * change together. Restyle refreshes the fonts, the colours and the marks for away, own and
 * winner, which data() then only hands out.
 */
#include "ui/chat/uUsersModel.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepUsersOrder.h"
#include "protocol/uVocabulary.h"
#include "storage/uUserProfile.h"
#include "ui/look/uSkinStyle.h"
#include "ui/uColors.h"
#include "ui/uShownText.h"
#include "ui/widgets/uFonts.h"

#include <algorithm>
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
    // An index without a rank gives an empty name. The length is passed along, so the name needs
    // no closing zero.
    const TRank* rank = RankAt(index);
    return rank ? QString::fromUtf8(rank->Name.data(), static_cast<qsizetype>(rank->Name.size()))
                : QString();
}

}  // namespace

TUsersModel::TUsersModel(QObject* parent) : TColumnsModel(kColumns, std::nullopt, parent) {}

// Gathered once for a whole pass over the rows. Ending can be true only with a room, and TakeLook
// relies on that.
TUsersModel::TLookSource TUsersModel::LookSource(const TKepClient& engine) {
    const TKepClientRoom* room = engine.CurrentRoom();
    return {room, QString::fromStdString(engine.OwnUserName()),
            room && room->GameStateValue() == gsEnding};
}

void TUsersModel::TakeLook(TRow& row, const TUserRecord& user, const TLookSource& look) {
    row.Away = user.Status != 0;
    // Compares the name already in the row, so Name has to be set before TakeLook is called, as
    // MakeRow does.
    row.Own = row.Name == look.Own;
    // Room is read without a check of its own: Ending is false when there is none.
    row.Winner = look.Ending && look.Room->IsRoundWinner(user.UserName);
}

TUsersModel::TRow TUsersModel::MakeRow(const TUserRecord& user, const TUsersOrderKey& key,
                                       const TLookSource& look) {
    TRow row;
    row.Key = key;
    row.UserId = user.UserId;
    row.Name = ShownText(user.UserName);
    row.Points = user.Points;
    row.Tokens = user.Tokens;
    row.RankIndex = user.RankIndex;
    row.RankAbbreviation = ShownText(user.RankAbbreviation);
    TakeLook(row, user, look);
    return row;
}

void TUsersModel::Fill(const TKepClient& engine, const TUserProfile& profile) {
    beginResetModel();
    FRows.clear();
    FKeys.clear();
    // Without a room these stay 0, and the copy belongs to no user list.
    FIdentity = 0;
    FSerial = 0;
    const TLookSource look = LookSource(engine);
    if (const TKepClientRoom* room = engine.CurrentRoom()) {
        const TKepRoomUsers& users = room->RoomUsers();
        FRows.reserve(users.Count());
        for (const TUserRecord& u : users.InRoomOrder()) {
            // Must be the same key UsersOrderKey gives for this user, because later changes place
            // their rows among these.
            const TUsersOrderKey key{u.Points, users.ArrivalOf(u.UserId).value_or(0)};
            FRows.push_back(std::make_unique<TRow>(MakeRow(u, key, look)));
            FKeys[u.UserId] = key;
        }
        std::sort(FRows.begin(), FRows.end(),
                  [](const std::unique_ptr<TRow>& a, const std::unique_ptr<TRow>& b) {
                      return UsersOrderBefore(a->Key, b->Key);
                  });
        // Which list the rows were taken from and how far its changes are included; the next
        // Update goes on from here.
        FIdentity = users.Identity();
        FSerial = users.Serial();
    }
    endResetModel();
    // Comes after the reset has ended, as it emits dataChanged, which views must not get in the
    // middle of a reset.
    Restyle(engine, profile);
}

void TUsersModel::Update(const TKepClient& engine, const TUserProfile& profile) {
    const TKepClientRoom* room = engine.CurrentRoom();
    if (!room) {
        Clear();
        return;
    }
    const TKepRoomUsers& users = room->RoomUsers();
    std::vector<TKepRoomUsersChange> changes;
    // Past about half the rows a fill is the cheaper way.
    if (users.Identity() != FIdentity || !users.ChangesSince(FSerial, changes) ||
        changes.size() > FRows.size() / 2 + 64) {
        Fill(engine, profile);
        return;
    }
    const TLookSource look = LookSource(engine);
    // A change carries a user id and a kind, while the record is read from the room as it is now.
    // Someone changed twice gets the final values the first time, and the second change finds
    // nothing to move.
    for (const TKepRoomUsersChange& change : changes) {
        switch (change.Kind) {
            case TKepRoomUsersChange::Added:
                ApplyAdded(users, change.UserId, look);
                break;
            case TKepRoomUsersChange::Removed:
                ApplyRemoved(change.UserId);
                break;
            case TKepRoomUsersChange::Changed:
                ApplyChanged(users, change.UserId, look);
                break;
        }
    }
    // Stored once all the changes are in the rows, so the next Update asks only for newer ones.
    FSerial = users.Serial();
}

// The first row that does not come before the key: the row itself for a listed key, the place to
// insert for a new one. With rows under keys 1, 2 and 4 in order, key 2 gives 1, key 3 gives 2 and
// key 9 gives 3, the end. It needs FRows sorted and keys that differ.
int TUsersModel::PlaceOf(const TUsersOrderKey& key) const {
    const auto it = std::lower_bound(FRows.begin(), FRows.end(), key,
                                     [](const std::unique_ptr<TRow>& row, const TUsersOrderKey& k) {
                                         return UsersOrderBefore(row->Key, k);
                                     });
    return static_cast<int>(it - FRows.begin());
}

void TUsersModel::ApplyAdded(const TKepRoomUsers& users, int32_t id, const TLookSource& look) {
    ApplyRemoved(id);  // an arrival of someone listed: the old row goes
    const TUserRecord* user = users.Find(id);
    const auto key = UsersOrderKey(users, id);
    if (!user || !key) return;  // gone again by now: a later change says so
    // Found after the old row is gone, or the place could be one too far down.
    const int place = PlaceOf(*key);
    beginInsertRows({}, place, place);
    FRows.insert(FRows.begin() + place, std::make_unique<TRow>(MakeRow(*user, *key, look)));
    FKeys[id] = *key;
    endInsertRows();
}

void TUsersModel::ApplyRemoved(int32_t id) {
    const auto it = FKeys.find(id);
    if (it == FKeys.end()) return;
    // The place has to be found before the entry is erased, since it takes the key from there.
    const int place = PlaceOf(it->second);
    FKeys.erase(it);
    beginRemoveRows({}, place, place);
    FRows.erase(FRows.begin() + place);
    endRemoveRows();
}

// Moves the row instead of removing and inserting it, so a view's selection stays with the user.
// An id that is not listed, or has left the room by now, is passed over.
void TUsersModel::ApplyChanged(const TKepRoomUsers& users, int32_t id, const TLookSource& look) {
    const auto it = FKeys.find(id);
    const TUserRecord* user = users.Find(id);
    const auto key = UsersOrderKey(users, id);
    if (it == FKeys.end() || !user || !key) return;
    const int place = PlaceOf(it->second);
    // Where it belongs among the others: its place in the list without it (the row still
    // stands at its old place, under its old key, and counts when it comes before).
    int to = PlaceOf(*key);
    // Rows A B C D, with B now due after D: PlaceOf gives 4, and without B itself that is 3. With
    // D due before B it gives 1, which needs no correction.
    if (to > place) --to;
    if (to != place) {
        // Qt counts the target in the list before the move, so going down takes one more: B to
        // place 3 is announced as 4, D to place 1 as 1. Qt refuses a move onto the row's own
        // place, hence the test above.
        beginMoveRows({}, place, place, {}, to > place ? to + 1 : to);
        std::unique_ptr<TRow> row = std::move(FRows[static_cast<std::size_t>(place)]);
        FRows.erase(FRows.begin() + place);
        FRows.insert(FRows.begin() + to, std::move(row));
        endMoveRows();
    }
    // The entry and the row, which gets the key through MakeRow, change together after the move;
    // the searches above needed the old key in both.
    it->second = *key;
    *FRows[static_cast<std::size_t>(to)] = MakeRow(*user, *key, look);
    emit dataChanged(index(to, 0), index(to, colCount - 1));
}

void TUsersModel::Clear() {
    FKeys.clear();
    FIdentity = 0;
    FSerial = 0;
    // An empty list needs no reset, but the return comes after the lines above because the
    // identity and serial have to go in either case.
    if (FRows.empty()) return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

// Changes no row's place, so it can run at any time between updates. Rows that Update had no
// change for get their marks refreshed here, such as the winner's when a round ends.
void TUsersModel::Restyle(const TKepClient& engine, const TUserProfile& profile) {
    FFont = ToQFont(profile.UsersListFont);
    FOwnFont = FFont;
    // Stands out either way: bold in a plain list, plain in a bold one.
    FOwnFont.setBold(!FFont.bold());
    const TSkinColors colours = SkinColors(profile);
    FColor = PlayerColour(colours, profile.UsersListFont.Color);
    FAwayColor = PlayerColour(colours, profile.AwayColor, kDefaultAwayColor);
    FWinnerColor = colours.Winner;

    const TLookSource look = LookSource(engine);
    for (const std::unique_ptr<TRow>& r : FRows) {
        TRow& row = *r;
        // The row may outlive its user until the next Update, or there may be no room at all. Such
        // a row stays listed, without the away and winner marks.
        const TUserRecord* user = look.Room ? look.Room->RoomUsers().Find(row.UserId) : nullptr;
        if (user) {
            TakeLook(row, *user, look);
        } else {
            row.Away = false;
            row.Own = row.Name == look.Own;
            row.Winner = false;
        }
    }
    // With no rows the last index would be row -1, which is not a valid range to report.
    if (!FRows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

int32_t TUsersModel::UserIdAt(int row) const {
    // Takes the -1 of an empty selection as well; 0 is the answer for nobody, which the callers
    // test for.
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return 0;
    return FRows[static_cast<std::size_t>(row)]->UserId;
}

QString TUsersModel::NameAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return {};
    return FRows[static_cast<std::size_t>(row)]->Name;
}

int TUsersModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below its cells, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

QVariant TUsersModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes of another model or past the last row, so the access to FRows below needs
    // no check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TRow& row = *FRows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case colName:
                    return row.Name;
                case colPoints:
                    return QString::number(row.Points);
                case colTokens:
                    return QString::number(row.Tokens);
                default:
                    return row.RankAbbreviation;  // kept for copying; the picture is drawn instead
            }
        case Qt::AccessibleTextRole:
            switch (column) {
                case colName:
                    return row.Away ? row.Name + " (away)" : row.Name;
                case colPoints:
                    return QString("%1 points").arg(row.Points);
                case colTokens:
                    return QString("%1 tokens").arg(row.Tokens);
                default:
                    return RankName(row.RankIndex);
            }
        case Qt::ToolTipRole:
            // The rank cell shows a picture, so its name in words is given by the tooltip; the
            // other columns have none.
            return column == colRank ? QVariant(RankName(row.RankIndex)) : QVariant();
        case Qt::FontRole:
            return row.Own && column == colName ? FOwnFont : FFont;  // only the own name stands out
        case Qt::ForegroundRole:
            return row.Away ? FAwayColor : FColor;
        case Qt::BackgroundRole:
            return row.Winner ? QVariant(FWinnerColor) : QVariant();
        case Qt::TextAlignmentRole:
            return column == colPoints || column == colTokens
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case UserIdRole:
            return row.UserId;
        case RankIndexRole:
            return row.RankIndex;
        default:
            return {};
    }
}

}  // namespace kep::ui
