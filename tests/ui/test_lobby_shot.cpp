// A picture of the lobby with a filled rooms list, a chat of every kind of line and the
// users list, composed the way the frame places them, for people to look at.
#include "test_chat_fixture.h"

#include "ui/chat/uRankDelegate.h"

#include <QPainter>
#include <QTableView>
#include <QTest>

namespace kep::test {
namespace {

// Fills a whole lobby through the fixture and saves one picture of it. The data goes in from the
// outside: rooms, users and chat arrive as server data, the lists are then filled from it, and the
// window is shown last, so the picture has the finished state. Only the number of chat lines is
// checked.
class LobbyShotTest : public LobbyChatFixture {};

// Small rank badges standing in for the designed ones until the look provides them.
std::vector<QPixmap> Badges() {
    std::vector<QPixmap> out;
    const QColor colours[] = {"#8E9AA6", "#4E8F5A", "#3D6FB0", "#8C5BB0", "#C08A2E", "#C0392B"};
    for (int i = 0; i < 6; ++i) {
        // 32 by 24 pixels at a ratio of 2 make 16 by 12 units to draw in, so the 14 by 10 box
        // leaves a margin of one unit.
        QPixmap p(32, 24);
        p.setDevicePixelRatio(2);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(colours[i]);
        g.setPen(Qt::NoPen);
        g.drawRoundedRect(QRectF(1, 1, 14, 10), 3, 3);
        g.setBrush(Qt::white);
        // One dot for the first badge and one more for each next, up to four; the last sits at 4 +
        // 3 * 2.6 = 11.8, still inside the box.
        for (int s = 0; s <= i && s < 4; ++s) g.drawEllipse(QPointF(4 + s * 2.6, 6), 1, 1);
        out.push_back(p);
    }
    return out;
}

TEST_F(LobbyShotTest, LobbyWithChatAndUsers) {
    profile->JoinLeaveColor = 0x808080;
    profile->PrivateToColor = 0x007000;
    profile->PrivateFromColor = 0xA00000;
    profile->MeColor = 0x9C009C;
    profile->ServerColor = 0x0060B0;
    profile->ErrorsColor = 0x0000D0;
    profile->AwayColor = 0x800000;
    LogOn("carol", 7);
    Rooms({{1, "Lobby", 4, 200, 0, 0, 0, "Meet other players here"},
           {7, "Big Room", 9, 10, 0, 0, 3, "The busiest room of the evening"},
           {12, "Quiet", 2, 10, 1, 1, 2, "Members only, clean captions"},
           {14, "Night Owls", 10, 10, 0, 0, 4, "Full until the small hours"},
           {15, "Picture Pros", 5, 12, 1, 0, 1, "For the keen caption writers"},
           {16, "Sandbox", 0, 8, 0, 1, 0, "Try the game out"}});
    lobby->FillRoomsList();
    // 7 is the id of "Big Room" and also carol's user id; the two are unrelated.
    Enter(7);
    RoomUsers(7, {User(7, "carol", 3, 1), User(2, "alice", 10, 3), User(3, "bob", 10, 2, 1),
                  User(4, "dave", 12, 5), User(5, "erin", 0, 0)});
    users->RankDelegate()->SetPictures(Badges());
    users->ApplyFont();
    users->FillUsersList();

    ChatFromServer(mkNotice, "server", "Joins: carol", 7);
    ChatFromServer(mkRoom, "alice", "hi carol! the picture is up at http://127.0.0.1:7081/pic.jpg",
                   7);
    ChatFromServer(mkAction, "dave", "waves from the corner", 7);
    ChatFromServer(mkPrivate, "bob", "got a good caption?", 7, "carol");
    ChatFromServer(mkPrivate, "self", "always", 7, "bob");
    ChatFromServer(mkNotice, "server", "A new round starts", 7);
    ChatFromServer(mkBroadcast, "admin", "The server restarts at midnight", -1);
    pane->AddChatLine(mkNotice, -1, "KEP server", "Profile was updated successfully", nullptr);
    engine->ParseChatLine("/join Atlantis", 7);
    engine->ShowInfoLine("/msg <user> <text>", "parser");
    engine->ShowInfoLine("    sends a private message", "parser");
    ChatFromServer(mkNotice, "server", "Leave: erin", 7);
    pane->ShowSendButton(true);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The list puts the most users first, so row 1 is "Big Room" with 9, after "Night Owls" with
    // 10. That is the room entered above.
    static_cast<QTableView*>(lobby->RoomsList())->selectRow(1);
    Input()->setText("nice one");
    QCoreApplication::processEvents();  // the selection's and the text's repaints
    Shot(*window, "lobby_chat");
    // One line for each call above: eight from the server, one from AddChatLine, one for the join
    // command and two info lines.
    EXPECT_EQ(Lines().size(), 12);
}

}  // namespace
}  // namespace kep::test
