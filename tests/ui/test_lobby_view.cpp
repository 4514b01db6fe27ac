// The rooms list over the real engine: order, texts, joining, the popup and the columns.
#include "test_chat_fixture.h"

#include "ui/lobby/uRoomsModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace kep::test {
namespace {

// Drives the rooms list through the fixture: Rooms supplies the server's list, FillRoomsList
// rebuilds the rows from it, and the tests read cells from the model or act on the table. What the
// lobby asks of the server is read back through Sent, which also empties the record, so a check
// covers only what happened since the last read. Rows are ordered by user count, so a row number
// is not a room id.
class LobbyViewTest : public LobbyChatFixture {
protected:
    void SetUp() override {
        LobbyChatFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // about before its objects are used.
        if (HasFatalFailure()) return;
        LogOn("carol", 7);
        // Throws away what logging on sent, so that tests see only their own messages.
        Sent();
    }
    QTableView* List() const { return static_cast<QTableView*>(lobby->RoomsList()); }
    void Select(int row) { List()->selectRow(row); }
    // Reading takes the other messages out too, so a test that also needs those has to call Sent
    // itself.
    std::vector<int32_t> JoinsSent() {
        std::vector<int32_t> rooms;
        for (const auto& c : Sent())
            if (c->Code() == csJoinRoom) rooms.push_back(c->RoomId());
        return rooms;
    }
};

TEST_F(LobbyViewTest, MostUsersFirstTiesInListOrderNumberedFromOne) {
    // B and C tie at 7 and keep their order in the list, so the rows are B, C, A while the first
    // column still counts 1, 2, 3.
    Rooms({{1, "A", 3}, {2, "B", 7}, {3, "C", 7}});
    lobby->FillRoomsList();
    ASSERT_EQ(RoomsModel()->rowCount(), 3);
    const QStringList expected{"B", "C", "A"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colNumber), QString::number(row + 1));
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colName), expected[row]);
    }
    EXPECT_EQ(RoomsModel()->index(0, 0).data(ui::TRoomsModel::RoomIdRole).toInt(), 2);
    // Asked in column 3 on purpose: the id has to come from whichever cell is used, not only from
    // the first.
    EXPECT_EQ(RoomsModel()->index(2, 3).data(ui::TRoomsModel::RoomIdRole).toInt(), 1);
}

TEST_F(LobbyViewTest, CellTextsFromTheVocabularyNeverOutsideIt) {
    // A count at or over the maximum reads MAXED, while 9 of 10 stays "9". In the fifth case 0x81
    // without its top bit is 1, "Members Only", 0x80 is 0, "Dirty", and 0x82 is 2, "picture". In
    // the sixth 0xff becomes 0x7f, which is in no table, so the cell is empty.
    struct TCase {
        TRoomSpec Room;
        QString Publicity, Cleanness, Game, Users;
    } cases[] = {
        {{1, "idle", 3, 10, 0, 0, 0, "Chat"}, "Open House", "Dirty", "", "3"},
        {{2, "one below", 9, 10, 1, 1, 3, ""}, "Members Only", "Clean", "voting", "9"},
        {{3, "at max", 10, 10, 0, 1, 5, ""}, "Open House", "Clean", "ending", "MAXED"},
        {{4, "over max", 12, 10, 0, 0, 1, ""}, "Open House", "Dirty", "prepare", "MAXED"},
        // Top bit cleared; values the tables lack read as empty cells.
        {{5, "top bit", 0, 10, 0x81, 0x80, 0x82, ""}, "Members Only", "Dirty", "picture", "0"},
        {{6, "unknown", 0, 10, 7, 0xff, 9, ""}, "", "", "", "0"},
    };
    std::vector<TRoomSpec> specs;
    for (const auto& c : cases) specs.push_back(c.Room);
    Rooms(specs);
    lobby->FillRoomsList();
    ASSERT_EQ(RoomsModel()->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < RoomsModel()->rowCount(); ++row) {
        // Sorting mixes the cases, so the row's room id leads back to its case. This needs the ids
        // to run from 1 in the order of the array.
        const int id = RoomsModel()->index(row, 0).data(ui::TRoomsModel::RoomIdRole).toInt();
        const TCase& c = cases[id - 1];
        SCOPED_TRACE(c.Room.Name);
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colPublicity), c.Publicity);
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colCleanness), c.Cleanness);
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colGame), c.Game);
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colUsers), c.Users);
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colDescription),
                  QString::fromStdString(c.Room.Description));
    }
}

TEST_F(LobbyViewTest, ANegativeUserCountShowsNone) {
    // In the second room the count equals the maximum and in the third the maximum is 0, yet
    // neither may read MAXED: a negative count shows "0" whatever the maximum is.
    Rooms({{1, "below zero", -1, 10}, {2, "both below", -1, -1}, {3, "far below", -70000, 0}});
    lobby->FillRoomsList();
    ASSERT_EQ(RoomsModel()->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(RoomCell(row, ui::TRoomsModel::colUsers), "0")
            << RoomCell(row, ui::TRoomsModel::colName).toStdString();
}

TEST_F(LobbyViewTest, ControlCharactersFromOutsideShowAsEscapes) {
    // ESC, BEL, DEL, a line break and a tab in what the server and other players send.
    const std::string raw =
        "a\x1b[2Jb\x07"
        "c\x7f"
        "d\r\ne\tf";
    // Caret notation: ESC gives ^[, followed by the "[" that was in the text, BEL gives ^G, DEL
    // ^?, CR and LF ^M^J. The tab becomes a plain space.
    const QString shown = "a^[[2Jb^Gc^?d^M^Je f";
    Rooms({{1, raw, 3, 10, 0, 0, 0, raw}});
    lobby->FillRoomsList();
    EXPECT_EQ(RoomCell(0, ui::TRoomsModel::colName), shown);
    EXPECT_EQ(RoomCell(0, ui::TRoomsModel::colDescription), shown);
    EXPECT_EQ(RoomsModel()->index(0, ui::TRoomsModel::colName).data(Qt::ToolTipRole).toString(),
              shown);

    Enter(1);
    RoomUsers(1, {User(7, "carol", 3), User(9, raw, 5)});
    users->FillUsersList();
    QStringList names;
    for (int row = 0; row < UsersModel()->rowCount(); ++row) names << UserCell(row, 0);
    // Looks through the names instead of fixing a row, so the test does not depend on how users
    // are sorted.
    EXPECT_TRUE(names.contains(shown)) << names.join('|').toStdString();

    ChatFromServer(mkRoom, raw, raw, 1);
    ASSERT_FALSE(Lines().isEmpty());
    EXPECT_EQ(Lines().back(), "<" + shown + "> " + shown);
}

TEST_F(LobbyViewTest, ModelIsSoundAcrossFillsAndClear) {
    // Watches the model's signals from here on and aborts on a breach, so it has to exist before
    // the first fill. The fills then grow, replace and empty the rows.
    QAbstractItemModelTester tester(RoomsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    Rooms({{1, "A", 3}, {2, "B", 7}});
    lobby->FillRoomsList();
    Rooms({{3, "C", 1}});
    lobby->FillRoomsList();
    EXPECT_EQ(RoomsModel()->rowCount(), 1);
    lobby->ClearRoomsList();
    EXPECT_EQ(RoomsModel()->rowCount(), 0);
    EXPECT_EQ(RoomsModel()->headerData(1, Qt::Horizontal).toString(), "Room name");
}

TEST_F(LobbyViewTest, JoinByActionEnterDoubleClickAndNothingWithoutARow) {
    // Focus and mouse positions need a window that is really shown.
    ShowWindow();
    Rooms({{1, "A", 3}, {2, "B", 7}});
    lobby->FillRoomsList();
    // No row chosen: Join, Enter and Next do nothing.
    List()->clearSelection();
    lobby->RequestJoin();
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_TRUE(JoinsSent().empty());
    EXPECT_TRUE(List()->hasFocus());

    Select(1);  // "A", room 1
    lobby->RequestJoin();
    EXPECT_EQ(JoinsSent(), std::vector<int32_t>{1});

    Select(0);  // "B", room 2
    QTest::keyClick(List(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(JoinsSent(), std::vector<int32_t>{2});

    const QRect cell = List()->visualRect(RoomsModel()->index(1, 1));
    // A double click is a press and release, then the second press.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    // One join in total, so the single click before the double click sent none.
    EXPECT_EQ(JoinsSent(), std::vector<int32_t>{1});

    // The keyboard's row without a selection (as focus and Home leave it): Enter joins it.
    List()->clearSelection();
    // NoUpdate moves the current row without selecting it, which leaves a current row and an empty
    // selection.
    List()->selectionModel()->setCurrentIndex(RoomsModel()->index(0, 1),
                                              QItemSelectionModel::NoUpdate);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(JoinsSent(), std::vector<int32_t>{2});
}

TEST_F(LobbyViewTest, EmptyListJoinsNothing) {
    Rooms({});
    lobby->FillRoomsList();
    EXPECT_EQ(RoomsModel()->rowCount(), 0);
    lobby->RequestJoin();
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_TRUE(JoinsSent().empty());
}

TEST_F(LobbyViewTest, PopupJoinDisabledOnTheCurrentRoomAndWithoutRow) {
    Rooms({{1, "A", 3}, {2, "B", 7}});
    // Entering first makes room 2 the current one; with 7 users it is also row 0.
    Enter(2);
    lobby->FillRoomsList();
    EXPECT_EQ(lobby->JoinItem()->text(), "Join to this room");
    EXPECT_EQ(lobby->RoomsPopup()->defaultAction(), lobby->JoinItem());
    EXPECT_EQ(lobby->RefreshItem()->text(), "Refresh list");

    List()->clearSelection();
    lobby->PrepareRoomsPopup();
    EXPECT_FALSE(lobby->JoinItem()->isEnabled());
    Select(0);  // B, the current room
    // The item's state is worked out in this call, so it has to be repeated after each change of
    // the selection.
    lobby->PrepareRoomsPopup();
    EXPECT_FALSE(lobby->JoinItem()->isEnabled());
    Select(1);
    lobby->PrepareRoomsPopup();
    EXPECT_TRUE(lobby->JoinItem()->isEnabled());
    // Drops earlier messages, so the last one sent below must come from the trigger.
    Sent();
    lobby->JoinItem()->trigger();
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()->Code(), csJoinRoom);
    EXPECT_EQ(sent.back()->RoomId(), 1);
}

TEST_F(LobbyViewTest, RightClickChoosesTheRowUnderTheMouseAndPreparesThePopup) {
    Rooms({{1, "A", 3}, {2, "B", 7}});
    Enter(2);
    lobby->FillRoomsList();
    ShowWindow();
    Select(0);  // B, the current room
    const QPoint at = List()->visualRect(RoomsModel()->index(1, 1)).center();
    // Built by hand with the position in the viewport and on the screen, as the row is found from
    // the first and the popup belongs at the second.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(List()->viewport(), &menu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lobby->RoomsPopup()->isVisible(); }));
    // value(0) gives an invalid index with row -1 when nothing is selected, so the check fails
    // instead of reading past an empty list.
    EXPECT_EQ(List()->selectionModel()->selectedRows().value(0).row(), 1);
    // Row 0, the current room, was chosen before. An enabled item shows that the state was
    // prepared after the choice moved to row 1.
    EXPECT_TRUE(lobby->JoinItem()->isEnabled());
    lobby->RoomsPopup()->close();
}

TEST_F(LobbyViewTest, RebuildKeepsTheChosenRoomWhileItIsListed) {
    Rooms({{1, "A", 3}, {2, "B", 7}, {3, "C", 1}});
    lobby->FillRoomsList();
    Select(2);  // C
    Rooms({{3, "C", 9}, {1, "A", 3}});
    lobby->FillRoomsList();
    // C has 9 users now and moves from row 2 to row 0, so the selection follows the room and not
    // the row.
    EXPECT_EQ(List()->selectionModel()->selectedRows().value(0).row(), 0);
    Rooms({{1, "A", 3}});
    lobby->FillRoomsList();
    // Once the room is gone the selection is empty; it does not pass to the row that took its
    // place.
    EXPECT_TRUE(List()->selectionModel()->selectedRows().isEmpty());
}

TEST_F(LobbyViewTest, RefreshAsksTheServerForTheRooms) {
    lobby->RefreshItem()->trigger();
    // The whole list is compared, so a second request or another message would fail. The read also
    // clears the record for the call below.
    EXPECT_EQ(SentCodes(), std::vector<uint8_t>{csRequestRooms});
    lobby->RequestRoomsList();
    EXPECT_EQ(SentCodes(), std::vector<uint8_t>{csRequestRooms});
}

TEST_F(LobbyViewTest, ListTakesTheFocusWhenFilledAndWhenARoomIsLeft) {
    ShowWindow();
    // Focus is moved away first, or the check could pass because the list had it already.
    Input()->setFocus();
    Rooms({{1, "A", 3}});
    lobby->FillRoomsList();
    EXPECT_TRUE(List()->hasFocus());
    Input()->setFocus();
    lobby->FocusRoomsList();
    EXPECT_TRUE(List()->hasFocus());
    // A hidden lobby (a game room is shown) keeps its rows and leaves the focus alone.
    Input()->setFocus();
    lobby->hide();
    Rooms({{1, "A", 3}, {2, "B", 4}});
    lobby->FillRoomsList();
    EXPECT_EQ(RoomsModel()->rowCount(), 2);
    EXPECT_TRUE(Input()->hasFocus());
}

TEST_F(LobbyViewTest, ColumnsKeepDesignWidthsAndRestoreOrderAndWidths) {
    const int widths[] = {20, 200, 100, 80, 80, 70, 300};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(List()->columnWidth(c), widths[c]) << c;
    List()->setColumnWidth(1, 150);
    // Moves the last column to the third place. The logical index stays 6 and only the visual one
    // becomes 2, which is what is checked after restoring.
    List()->horizontalHeader()->moveSection(6, 2);
    const QByteArray state = lobby->SaveColumns();

    // A second view with the design's own columns, so what it shows afterwards can only come from
    // the saved state.
    ui::TLobbyView other(*context, frame);
    ASSERT_TRUE(other.RestoreColumns(state));
    auto* header = static_cast<QTableView*>(other.RoomsList())->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->visualIndex(6), 2);
    // Empty and unreadable states are refused with false, so a caller can tell that nothing was
    // restored.
    EXPECT_FALSE(other.RestoreColumns(QByteArray()));
    EXPECT_FALSE(other.RestoreColumns(QByteArray("garbage")));
}

TEST_F(LobbyViewTest, DesignNamesAndAccessibleTexts) {
    EXPECT_EQ(lobby->objectName(), "tsLobby");
    EXPECT_EQ(List()->objectName(), "lvRooms");
    EXPECT_FALSE(List()->accessibleName().isEmpty());
    EXPECT_EQ(List()->font().pixelSize(), 13);
    // Ten of ten is a full room, and no game state is given. The spoken texts carry the column's
    // name, and the game cell, which is empty on screen, is read as "none".
    Rooms({{1, "A", 10, 10}});
    lobby->FillRoomsList();
    EXPECT_EQ(
        RoomsModel()->index(0, ui::TRoomsModel::colUsers).data(Qt::AccessibleTextRole).toString(),
        "Users: MAXED");
    EXPECT_EQ(
        RoomsModel()->index(0, ui::TRoomsModel::colGame).data(Qt::AccessibleTextRole).toString(),
        "Game: none");
}

}  // namespace
}  // namespace kep::test
