// The users list over the real engine: order, the rows' look, the rank pictures and the
// popup's items with what they send.
#include "test_chat_fixture.h"

#include "protocol/uVocabulary.h"
#include "ui/chat/uRankDelegate.h"
#include "ui/chat/uUsersModel.h"
#include "ui/uColors.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include <random>

namespace kep::test {
namespace {

// Delivers server messages to the engine, then checks what the users model, its table view and the
// popup make of them. SetUp logs carol on, enters room 7 and fills the list with four users. A
// test that changes the room then calls FillUsersList, or Repaint for the round's state, before it
// looks at cells, painted pixels or popup items. Rows are found by name, because their numbers
// follow the points. Sent() hands over the messages sent since its last call, so its order among
// the steps matters.
constexpr TColor kAway = 0x800000, kUsersColor = 0x202020;

class UsersListTest : public LobbyChatFixture {
protected:
    // A fatal assertion in the base SetUp merely returns from that function, so the failure is
    // tested here before the profile is used. The last arguments of User are points, rank and
    // status: A has 10 points, rank 0 and status 1, which the list shows as away.
    void SetUp() override {
        LobbyChatFixture::SetUp();
        if (HasFatalFailure()) return;
        profile->AwayColor = kAway;
        profile->UsersListFont = {"Arial", 10, kUsersColor, {}};
        LogOn("carol", 7);
        Lobby();
        Enter(7);
        // Room order B, A, carol, C: two with 10 points, one with 12.
        RoomUsers(7, {User(2, "B", 10, 1), User(1, "A", 10, 0, 1), User(7, "carol", 3, 5),
                      User(3, "C", 12, 2)});
        users->FillUsersList();
        // Throws away what logging on and entering have sent, so that a test's first Sent() holds
        // just what the test itself caused.
        Sent();
    }
    // The cast is unchecked: it relies on UsersView() really being a QTableView.
    QTableView* List() const { return static_cast<QTableView*>(users->UsersView()); }
    // Compares the text of column 0 from the top and takes the first match. The result holds until
    // the next fill, which may move rows, so the helpers below look the row up again at each call.
    // A name that is not listed gives -1, which is no valid row.
    int RowOf(const QString& name) const {
        for (int r = 0; r < UsersModel()->rowCount(); ++r)
            if (UserCell(r, 0) == name) return r;
        return -1;
    }
    void Select(const QString& name) { List()->selectRow(RowOf(name)); }
    QVariant Role(const QString& name, int role, int column = 0) const {
        return UsersModel()->index(RowOf(name), column).data(role);
    }
};

// Sorted by points the rows are C 12, B 10, A 10, carol 3. B has the higher id and the later name
// but comes first in the room, so a tie broken by id or by name would fail here.
TEST_F(UsersListTest, MostPointsFirstTiesInRoomOrder) {
    ASSERT_EQ(UsersModel()->rowCount(), 4);
    EXPECT_EQ(UserCell(0, 0), "C");
    EXPECT_EQ(UserCell(1, 0), "B");
    EXPECT_EQ(UserCell(2, 0), "A");
    EXPECT_EQ(UserCell(3, 0), "carol");
    EXPECT_EQ(UserCell(0, ui::TUsersModel::colPoints), "12");
    EXPECT_EQ(UserCell(0, ui::TUsersModel::colTokens), "9");
    EXPECT_EQ(UserCell(0, ui::TUsersModel::colRank), "R2");
    EXPECT_EQ(Role("C", ui::TUsersModel::UserIdRole).toInt(), 3);
    EXPECT_EQ(Role("C", ui::TUsersModel::RankIndexRole).toInt(), 2);
    EXPECT_EQ(UsersModel()->headerData(3, Qt::Horizontal).toString(), "Rank");
}

TEST_F(UsersListTest, ModelIsSoundAcrossRebuilds) {
    // The tester follows the model's change signals and checks rows, indexes and parents at each.
    // In Fatal mode a broken rule aborts the run at the faulty change. It has to exist before the
    // first change it is to judge.
    QAbstractItemModelTester tester(UsersModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // None of the four old users is in the new room list, so this one fill must drop every old row
    // and add D.
    RoomUsers(7, {User(4, "D", 1)});
    users->FillUsersList();
    EXPECT_EQ(UsersModel()->rowCount(), 1);
    users->Repaint();
    users->Clear();
    EXPECT_EQ(UsersModel()->rowCount(), 0);
    // No room, no users.
    RoomUsers(7, {User(4, "D", 1)});
    // The message has the own user's id as its sender, so carol herself leaves. D was put in the
    // room just before: if the room's users outlived the own departure, the next fill would show
    // one row instead of none.
    Deliver(scUserLeft, {}, 7, engine->OwnUserId());
    users->FillUsersList();
    EXPECT_EQ(UsersModel()->rowCount(), 0);
}

// Follows 400 random changes row by row, then compares the result with a model filled once from
// the same engine. Any slip in the incremental update shows as a differing cell or as a fatal
// report of the tester.
TEST_F(UsersListTest, StormOfArrivalsAndDeparturesEndsAsAFillFromScratch) {
    QAbstractItemModelTester tester(UsersModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // These count signals, not rows: one signal may cover a range of rows. The checks therefore
    // ask for more than zero and not for exact numbers.
    int resets = 0, inserted = 0, removed = 0, moved = 0;
    QObject::connect(UsersModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(UsersModel(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(UsersModel(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(UsersModel(), &QAbstractItemModel::rowsMoved, [&] { ++moved; });

    // The fixed seed repeats the same run each time with one standard library. Another library may
    // turn the same random numbers into other steps, since the distributions' method is left to
    // it.
    std::mt19937 random(27);
    // The ids expected in the room, kept in step by hand with each arrival and departure delivered
    // below. New ids start at 100, so they can't meet those of the fixture's users.
    std::vector<int32_t> here{1, 2, 3, 7};
    int32_t nextId = 100;
    // Needs a non-empty list, as size() - 1 would wrap around at zero. That holds because 7 is
    // never erased.
    const auto pick = [&] {
        return here[std::uniform_int_distribution<std::size_t>(0, here.size() - 1)(random)];
    };
    for (int step = 0; step < 400; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 9)(random);
        const int32_t points = std::uniform_int_distribution<int32_t>(0, 6)(random);  // many ties
        // Of ten equally likely values, 0 to 3 bring a newcomer, 4 to 6 a departure, 7 and 8 a
        // change of status, and 9 a repeated arrival. With fewer than three users left the step is
        // a newcomer whatever the value.
        if (what < 4 || here.size() < 3) {
            const int32_t id = nextId++;
            Deliver(scUserEntered, User(id, "u" + std::to_string(id), points, id % 6).Encode(), 7,
                    id);
            here.push_back(id);
        } else if (what < 7) {
            const int32_t id = pick();
            // The continue also skips the fill at the end of the loop, so an earlier change may
            // stay pending for longer.
            if (id == 7) continue;  // the own user stays
            Deliver(scUserLeft, {}, 7, id);
            std::erase(here, id);
        } else if (what < 9) {
            const int32_t id = pick();
            // The sender's id tells whose status changes. The status is 1 in odd steps and 0 in
            // even ones, so users go away and come back.
            Deliver(scUserStatus, User(id, "", 0, 0, static_cast<uint8_t>(step % 2)).Encode(), 7,
                    id);
        } else {
            // Someone listed arrives again, with new points: a new place in the standings.
            const int32_t id = pick();
            if (id == 7) continue;
            // The id is not added to the expected ones again: the user must still have one row,
            // and a second entry would spoil the count at the end.
            Deliver(scUserEntered, User(id, "u" + std::to_string(id), points + 3, 1).Encode(), 7,
                    id);
        }
        // Now after each change, now after a few at once.
        if (step % 3 != 1) users->FillUsersList();
    }
    // Step 399 fills unless it was skipped by a continue. If 398 was skipped too, the change of
    // step 397 would still be pending without this call.
    users->FillUsersList();
    // A reset would also leave equal rows at the end, but a view drops its selection on one.
    // Counting them is what proves that the rows were updated in place.
    EXPECT_EQ(resets, 0) << "followed row by row";
    EXPECT_GT(inserted, 0);
    EXPECT_GT(removed, 0);
    EXPECT_GT(moved, 0) << "arriving again moves the row to its new place";

    // This model has no history: it starts empty and takes everything from the engine and the
    // profile in one fill, which makes it the measure for the other one.
    ui::TUsersModel fresh;
    fresh.Fill(*engine, *profile);
    ASSERT_EQ(UsersModel()->rowCount(), fresh.rowCount());
    // Compares with the ids kept by the test as well, since two models that read the same wrong
    // engine state would agree with each other.
    ASSERT_EQ(static_cast<std::size_t>(fresh.rowCount()), here.size());
    for (int r = 0; r < fresh.rowCount(); ++r) {
        for (int c = 0; c < ui::TUsersModel::colCount; ++c) {
            const QModelIndex a = UsersModel()->index(r, c), b = fresh.index(r, c);
            // Qt's enumerators are cast to int because a braced list in a range-based for needs a
            // single type.
            for (int role :
                 {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::ForegroundRole),
                  int(Qt::FontRole), ui::TUsersModel::UserIdRole, ui::TUsersModel::RankIndexRole})
                EXPECT_EQ(a.data(role), b.data(role))
                    << "row " << r << " column " << c << " role " << role;
        }
    }
}

// The own name stands out by the opposite weight: bold in a plain list, plain in a bold one. Both
// directions are tried, since a name that was simply bold at all times would pass the first half.
TEST_F(UsersListTest, OwnRowHasTheBoldFlipped) {
    EXPECT_TRUE(Role("carol", Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Role("C", Qt::FontRole).value<QFont>().bold());
    profile->UsersListFont.Style = {fsBold};
    // The profile is changed in place, so the list has to be told to take the new font over.
    users->ApplyFont();
    EXPECT_FALSE(Role("carol", Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(Role("C", Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Role("C", Qt::FontRole).value<QFont>().pointSize(), 10);
    // Only the name: the points, tokens and rank of the own row keep the list's font.
    for (int column :
         {ui::TUsersModel::colPoints, ui::TUsersModel::colTokens, ui::TUsersModel::colRank})
        EXPECT_TRUE(Role("carol", Qt::FontRole, column).value<QFont>().bold()) << column;
    profile->UsersListFont.Style = {};
    users->ApplyFont();
    EXPECT_TRUE(Role("carol", Qt::FontRole).value<QFont>().bold());
    for (int column :
         {ui::TUsersModel::colPoints, ui::TUsersModel::colTokens, ui::TUsersModel::colRank})
        EXPECT_FALSE(Role("carol", Qt::FontRole, column).value<QFont>().bold()) << column;
}

TEST_F(UsersListTest, AwayUsersInTheAwayColour) {
    EXPECT_EQ(Role("A", Qt::ForegroundRole).value<QColor>(), ui::ToQColor(kAway));
    // Column 2 is asked as well, because the away colour covers the row and not just the name.
    EXPECT_EQ(Role("A", Qt::ForegroundRole, 2).value<QColor>(), ui::ToQColor(kAway));
    EXPECT_EQ(Role("B", Qt::ForegroundRole).value<QColor>(), ui::ToQColor(kUsersColor));
    // B goes away: the status change refills the list.
    Deliver(scUserStatus, User(2, "B", 10, 1, 1).Encode(), 7);
    users->FillUsersList();
    EXPECT_EQ(Role("B", Qt::ForegroundRole).value<QColor>(), ui::ToQColor(kAway));
}

// The winner is known by name and the background depends on the room's state too. The end of the
// test goes back to gsPrepare without withdrawing the result, and the background must still go.
TEST_F(UsersListTest, RoundWinnersRowHasTheWinnerBackgroundWhileEnding) {
    ShowWindow();
    TRoomStateRecord state;
    state.GameState = gsEnding;
    Deliver(scRoomState, state.Encode(), 7);
    TRoundResultRecord result;
    result.WinnerName = "B";
    Deliver(scRoundResult, result.Encode(), 7);
    users->Repaint();
    EXPECT_EQ(Role("B", Qt::BackgroundRole).value<QColor>(), ui::designed::Winner);
    EXPECT_FALSE(Role("C", Qt::BackgroundRole).isValid());
    // What is painted: the winner's row, not the others.
    List()->clearSelection();
    const QImage shot = List()->viewport()->grab().toImage();
    // visualRect gives viewport coordinates, which fit the grabbed image directly as long as one
    // logical pixel is one image pixel. The row is looked up at each call.
    const auto pixelIn = [&](const QString& name) {
        const QRect r = List()->visualRect(UsersModel()->index(RowOf(name), 1));
        return shot.pixelColor(r.left() + 3, r.center().y());
    };
    EXPECT_EQ(pixelIn("B"), ui::designed::Winner);
    EXPECT_EQ(pixelIn("C"), ui::designed::Content);
    // The rank cell keeps the list's background on the winner's row and on a selected one.
    Select("C");
    const QImage selected = List()->viewport()->grab().toImage();
    for (const QString& name : {QString("B"), QString("C")}) {
        const QRect r =
            List()->visualRect(UsersModel()->index(RowOf(name), ui::TUsersModel::colRank));
        // Looks near the cell's corner and not at its centre, where the rank picture would be. B
        // is the winner and C the selected row, so both kinds of highlight are covered.
        EXPECT_EQ(selected.pixelColor(r.left() + 2, r.top() + 2), ui::designed::Content)
            << name.toStdString();
    }
    List()->clearSelection();

    state.GameState = gsPrepare;
    Deliver(scRoomState, state.Encode(), 7);
    users->Repaint();
    EXPECT_FALSE(Role("B", Qt::BackgroundRole).isValid());
}

TEST_F(UsersListTest, RankColumnDrawsTheCentredPictureAndNoText) {
    ShowWindow();
    List()->clearSelection();
    // A picture per rank, each its own colour.
    std::vector<QPixmap> pictures;
    // The rank is the index into the pictures: C has rank 2, and after red (0) and green (1) that
    // is blue. Six different colours make a picture off by one visible.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    for (const QColor& c : colours) {
        QPixmap p(16, 12);
        p.fill(c);
        pictures.push_back(p);
    }
    users->RankDelegate()->SetPictures(pictures);
    List()->viewport()->update();
    QImage shot = List()->viewport()->grab().toImage();
    const QRect cell =
        List()->visualRect(UsersModel()->index(RowOf("C"), ui::TUsersModel::colRank));
    const QPoint centre = cell.center();
    EXPECT_EQ(shot.pixelColor(centre), QColor(Qt::blue)) << "rank 2's picture";
    // Centred: as far from the left edge as from the right, within a pixel.
    int left = cell.left(), right = cell.right();
    while (left < right && shot.pixelColor(left, centre.y()) != QColor(Qt::blue)) ++left;
    while (right > left && shot.pixelColor(right, centre.y()) != QColor(Qt::blue)) --right;
    // The two loops walk inwards from the cell's edges to the first blue pixel. If there is no
    // blue at all they meet, the width comes out as 1 and this check fails.
    EXPECT_EQ(right - left + 1, 16);
    // An odd remainder can't be split evenly: a cell 49 wide leaves 33 pixels around the picture,
    // 16 on one side and 17 on the other.
    EXPECT_LE(std::abs((left - cell.left()) - (cell.right() - right)), 1);

    // Without pictures the cell is only the background: the abbreviation is not drawn.
    users->RankDelegate()->SetPictures({});
    List()->viewport()->update();
    shot = List()->viewport()->grab().toImage();
    const QRect inner = cell.adjusted(1, 1, -2, -2);
    // ASSERT ends the test at the first wrong pixel, where EXPECT would report each pixel of a
    // drawn letter.
    for (int x = inner.left(); x <= inner.right(); ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            ASSERT_EQ(shot.pixelColor(x, y), ui::designed::Content) << x << "," << y;
}

TEST_F(UsersListTest, RankNameIsTheAccessibleTextOfTheRankCell) {
    EXPECT_EQ(Role("C", Qt::AccessibleTextRole, ui::TUsersModel::colRank).toString(),
              "High Mortal");
    EXPECT_EQ(Role("carol", Qt::AccessibleTextRole, ui::TUsersModel::colRank).toString(), "Hero!");
    // A colour says nothing to a screen reader, so the away state is put into words after the
    // name.
    EXPECT_EQ(Role("A", Qt::AccessibleTextRole).toString(), "A (away)");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // Asks by way of the accessible table, as a screen reader does, so the view is tested and not
    // just the model's role. Qt owns the interfaces, hence nothing is deleted here.
    QAccessibleInterface* rank =
        table->tableInterface()->cellAt(RowOf("C"), ui::TUsersModel::colRank);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->role(), QAccessible::Cell);
    EXPECT_EQ(rank->text(QAccessible::Name), "High Mortal");
}

// PrepareUsersPopup brings the items' state and captions in line with the selection, so it has to
// be called after each change of selection and before the items are read.
TEST_F(UsersListTest, PopupItemsEnabledOnlyWithAUserAndCaptionedByTheLists) {
    EXPECT_EQ(users->UsersPopup()->defaultAction(), users->PrivateMessageItem());
    List()->clearSelection();
    users->PrepareUsersPopup();
    for (QAction* item : users->UsersPopup()->actions()) EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(users->IgnoreItem()->text(), "Ignore user");
    EXPECT_EQ(users->BuddyItem()->text(), "Add to buddys");

    Select("B");
    users->PrepareUsersPopup();
    for (QAction* item : users->UsersPopup()->actions()) EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(users->PrivateMessageItem()->text(), "Private message");
    EXPECT_EQ(users->UserInfoItem()->text(), "User info");
    EXPECT_EQ(users->IgnoreItem()->text(), "Ignore user 'B'");
    EXPECT_EQ(users->BuddyItem()->text(), "Add 'B' to buddys");

    // A row whose user id is 0 enables nothing and keeps the captions.
    RoomUsers(7, {User(0, "ghost", 50), User(2, "B", 10)});
    users->FillUsersList();
    Select("ghost");
    users->PrepareUsersPopup();
    EXPECT_FALSE(users->IgnoreItem()->isEnabled());
    // The caption is still the one from the time B was selected: for a user id of 0 the items are
    // disabled and their texts left as they were.
    EXPECT_EQ(users->IgnoreItem()->text(), "Ignore user 'B'");
}

TEST_F(UsersListTest, RebuildKeepsTheChosenUserWhileInTheRoom) {
    Select("A");
    // With 30 points A moves from row 2 to row 0. A selection kept by row number would now be on
    // carol.
    RoomUsers(7, {User(1, "A", 30, 0, 1), User(2, "B", 10, 1), User(7, "carol", 3, 5)});
    users->FillUsersList();
    EXPECT_EQ(List()->selectionModel()->selectedRows().value(0).row(), RowOf("A"));
    EXPECT_EQ(RowOf("A"), 0);
    RoomUsers(7, {User(2, "B", 10, 1), User(7, "carol", 3, 5)});
    users->FillUsersList();
    // Once A is gone nothing is selected; the user who takes over the row must not inherit the
    // selection, or the popup would act on the wrong one.
    EXPECT_TRUE(List()->selectionModel()->selectedRows().isEmpty());
}

// Each item is a switch: the same action adds and removes, and its caption names what the next
// trigger will do. That is why PrepareUsersPopup runs again between a trigger and the check of the
// caption.
TEST_F(UsersListTest, IgnoreAndBuddyGoThroughTheChatLanguage) {
    ShowWindow();
    Select("B");
    users->PrepareUsersPopup();
    users->IgnoreItem()->trigger();
    EXPECT_TRUE(engine->IsIgnored("B"));
    EXPECT_TRUE(Sent().empty()) << "the ignore list is kept locally";
    EXPECT_TRUE(Input()->hasFocus());
    ASSERT_FALSE(Lines().isEmpty()) << "the chat language answers in the pane";
    users->PrepareUsersPopup();
    EXPECT_EQ(users->IgnoreItem()->text(), "Ignore off user 'B'");
    users->IgnoreItem()->trigger();
    EXPECT_FALSE(engine->IsIgnored("B"));

    users->PrepareUsersPopup();
    users->BuddyItem()->trigger();
    EXPECT_TRUE(engine->IsBuddy("B"));
    users->PrepareUsersPopup();
    EXPECT_EQ(users->BuddyItem()->text(), "Remove buddy 'B'");
    users->BuddyItem()->trigger();
    EXPECT_FALSE(engine->IsBuddy("B"));
    users->PrepareUsersPopup();
    EXPECT_EQ(users->BuddyItem()->text(), "Add 'B' to buddys");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(UsersListTest, PrivateMessageAndUserInfo) {
    ShowWindow();
    RoomUsers(7, {User(2, "bob", 10), User(7, "carol", 3)});
    users->FillUsersList();
    Select("bob");
    // The blanks around the text are there to be trimmed: what was typed becomes the message after
    // the name, "/msg bob hi".
    Input()->setText("  hi ");
    users->PrepareUsersPopup();
    users->PrivateMessageItem()->trigger();
    EXPECT_EQ(Input()->text(), "/msg bob hi");
    EXPECT_TRUE(Input()->hasFocus());
    // Return sends the line through the chat language, which takes it apart again into the
    // recipient and the text checked below.
    QTest::keyClick(Input(), Qt::Key_Return);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Code(), csChatMessage);
    const TChatMessageRecord message = TChatMessageRecord::Decode(sent[0]->PayloadBytes());
    EXPECT_EQ(message.Recipient, "bob");
    EXPECT_EQ(message.Text, "hi");

    users->PrepareUsersPopup();
    users->UserInfoItem()->trigger();
    sent = Sent();
    // One message, not two: the chat message was already handed over by the Sent() before.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Code(), csWhois);
    EXPECT_EQ(TNameRequest::Decode(sent[0]->PayloadBytes()).Name, "bob");
    EXPECT_TRUE(Input()->hasFocus());
}

TEST_F(UsersListTest, DoubleClickStartsAPrivateMessage) {
    ShowWindow();
    const QRect cell = List()->visualRect(UsersModel()->index(RowOf("C"), 0));
    // A double click is a press and release, then the second press.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    // With nothing typed yet the text ends in a blank, so the message can be typed straight after
    // the name.
    EXPECT_EQ(Input()->text(), "/msg C ");
}

TEST_F(UsersListTest, ColumnsAndDesign) {
    EXPECT_EQ(users->objectName(), "pUsers");
    EXPECT_EQ(List()->objectName(), "lvUsers");
    const int widths[] = {100, 50, 56, 50};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(List()->columnWidth(c), widths[c]);
    EXPECT_FALSE(List()->horizontalHeader()->sectionsClickable());
    // 130 differs from the default of 100, so the second list can't pass by merely having its
    // initial width.
    List()->setColumnWidth(0, 130);
    ui::TUsersList other(*context, frame);
    ASSERT_TRUE(other.RestoreColumns(users->SaveColumns()));
    EXPECT_EQ(static_cast<QTableView*>(other.UsersView())->columnWidth(0), 130);
}

}  // namespace
}  // namespace kep::test
