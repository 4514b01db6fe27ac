// One program, a whole evening: several sessions in a row against the test peer, each with
// a main window of its own. Back, a lost connection and a new logon leave nothing of the
// session before: the title, the header, the rooms, the chat, and the engine's events are
// all this session's, and Alt+X at the end closes everything and the connection.
#include "LogonFixture.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "ui/chat/uChatView.h"
#include "ui/main/uMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QSignalSpy>

#include <fstream>

namespace kep::test {
namespace {

class Sessions : public LogonFixture {
protected:
    void SetUp() override {
        LogonFixture::SetUp();
        // The peer answers the logon (the fixture's), and the rooms request with a list
        // of its own for each session; it notes the rooms joined.
        auto logon = peer.OnCommand;
        peer.OnCommand = [this, logon](TTestPeer& p, const TReceived& r) {
            logon(p, r);
            if (r.Header.Code == csRequestRooms) {
                TRoomsList list;
                TRoomsList::TEntry e;
                e.Info.RoomId = 100 + session.load();
                e.Info.Name = "Room of session " + std::to_string(session.load());
                e.Info.MaxUsers = 10;
                e.State.UserCount = 3;
                list.Rooms.push_back(e);
                TKepCommandHeader h;
                h.Code = scRoomsList;
                p.SendCommand(h, list.Encode());
            } else if (r.Header.Code == csJoinRoom) {
                std::lock_guard lock(peerLock);
                joined.push_back(r.Header.RoomId);
            }
        };
    }

    ui::TFormMain* LogOnAs(const std::string& name) {
        ++session;
        Find<QComboBox>("cbUserName")->setCurrentText(QString::fromStdString(name));
        Click("btGuestLogin");
        ui::TFormMain* main = wizard->MainForm();
        EXPECT_TRUE(main && main->isVisible()) << name;
        // The name of a logon that worked is in kep.ini at once.
        std::ifstream file(folder / "store" / "kep.ini");
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("username=" + name), std::string::npos) << text;
        return main;
    }

    // What a player of this session sees and does: own name, own rooms, Enter joins, chat.
    void CheckSession(ui::TFormMain& main, const std::string& name) {
        SCOPED_TRACE(name);
        const QString user = QString::fromStdString(name);
        EXPECT_EQ(main.windowTitle(), "Wendle - " + user);
        EXPECT_EQ(main.findChild<QLabel*>("lUserInfo")->text(), "User: " + user);
        auto* rooms = main.findChild<QAbstractItemView*>("lvRooms");
        ASSERT_NE(rooms, nullptr);
        const QString roomName = QStringLiteral("Room of session %1").arg(session.load());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return rooms->model()->rowCount() == 1 &&
                       rooms->model()->index(0, 1).data().toString() == roomName;
            },
            5000))
            << "rows: " << rooms->model()->rowCount();

        rooms->setFocus();
        rooms->setCurrentIndex(rooms->model()->index(0, 0));
        QTest::keyClick(rooms, Qt::Key_Return);
        const int32_t roomId = 100 + session.load();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(peerLock);
                return !joined.empty() && joined.back() == roomId;
            },
            5000))
            << "no csJoinRoom for room " << roomId;

        TChatMessageRecord line;
        line.Sender = "Host";
        line.Recipient = name;
        line.Text = "Hello " + name;
        TKepCommandHeader h;
        h.Code = scChatMessage;
        h.Sub = mkPrivate;
        h.RoomId = -1;
        peer.SendCommand(h, line.Encode());
        auto* chat = main.findChild<ui::TChatView*>();
        ASSERT_NE(chat, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return chat->PlainText().contains(QString::fromStdString(line.Text)); }, 5000))
            << chat->PlainText().toStdString();
        // Nothing of an earlier session shows.
        for (const std::string& before : earlier)
            EXPECT_FALSE(chat->PlainText().contains(QString::fromStdString("Hello " + before)))
                << before;
        earlier.push_back(name);
    }

    void WaitForWizard() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return wizard->LogonShowing() && !wizard->MainForm() && wizard->Settled(); },
            10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page() == ui::TFormLogon::stStep1; }, 10000));
    }

    std::atomic<int> session{0};
    std::vector<int32_t> joined;  // under peerLock
    std::vector<std::string> earlier;
};

TEST_F(Sessions, EveryLogonGetsAWindowAsAliveAsTheFirst) {
    profile->AutoReconnect = false;
    Open();

    QPointer<ui::TFormMain> first = LogOnAs("ann");
    ASSERT_TRUE(first);
    CheckSession(*first, "ann");
    // Back in the lobby: the window goes on the next tick, the wizard comes back.
    first->findChild<QAction*>("aBack")->trigger();
    ASSERT_NO_FATAL_FAILURE(WaitForWizard());
    EXPECT_TRUE(first.isNull()) << "the first session's window is freed";
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), wizard->windowTitle());

    QPointer<ui::TFormMain> second = LogOnAs("bob");
    ASSERT_TRUE(second);
    CheckSession(*second, "bob");
    // The peer cuts the connection: with reconnecting off the wizard is back at once.
    peer.CloseGracefully();
    ASSERT_NO_FATAL_FAILURE(WaitForWizard());
    EXPECT_EQ(Heading(1), "Disconnected");
    EXPECT_TRUE(second.isNull());

    QPointer<ui::TFormMain> third = LogOnAs("cid");
    ASSERT_TRUE(third);
    CheckSession(*third, "cid");
    // The wizard's work handler is under the window's, and comes back after it.
    EXPECT_EQ(engine->OnWork.SubscriberCount(), 2u);

    // Alt+X ends the program: the wizard closes (the application quits on that), no window
    // of ours is left, and the peer sees the connection closed.
    QSignalSpy closed(wizard.get(), &ui::TFormLogon::Closed);
    third->activateWindow();
    QTest::keyClick(third, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.isNull(); }, 5000));
    EXPECT_TRUE(peer.WaitForClientClosed(3, 5000));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

}  // namespace
}  // namespace kep::test
