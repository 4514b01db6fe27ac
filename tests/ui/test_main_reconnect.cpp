// A lost connection tried again from the open window, against the test peer: the peer drops
// and keeps listening, and the player is back in the same room under the same name; a
// refusal, a Cancel in the countdown or Esc hand back to the wizard saying "Disconnected".
// The waits between tries run on the window's clock, which the test moves on.
#include "LogonFixture.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "ui/chat/uChatView.h"
#include "ui/main/uMain.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace kep::test {
namespace {

class Reconnect : public LogonFixture {
protected:
    void SetUp() override {
        LogonFixture::SetUp();
        // The windows wait on a clock of their own; the engine's logon waits for real.
        context = std::make_unique<ui::TUiContext>(
            ui::TUiContext{*engine, *profile, sounds, prompts, look, windowClock});
        auto logon = peer.OnCommand;
        // Into the lobby, once a logon, as the service puts a player in.
        const auto enterLobby = [this](TTestPeer& p) {
            if (lobbySent.exchange(true)) return;
            TUserRecord me;
            me.UserId = 7;
            me.UserName = "Guest42";
            TKepCommandHeader entered;
            entered.Code = scUserEntered;
            entered.RoomId = 0;
            entered.UserId = 7;
            p.SendCommand(entered, me.Encode());
        };
        peer.OnCommand = [this, logon, enterLobby](TTestPeer& p, const TReceived& r) {
            if (dropLogons && r.Header.Code == csLogon) {
                p.Reset();  // the try fails at once with a reset connection
                return;
            }
            TKepCommandHeader h;
            if (r.Header.Code == csLogon) lobbySent = false;
            if (r.Header.Code == csLogon && LogonRequestOf(r).UserName.empty()) {
                // A guest who gives no name gets one, as the service does.
                std::lock_guard lock(peerLock);
                lastRequest = LogonRequestOf(r);
                TLogonReplyRecord reply = LogonReplyFor(lastRequest, "");
                reply.UserName = "Guest42";
                h.Code = scLogonReply;
                p.SendCommand(h, reply.Encode());
                if (lobby == TLobby::AtLogon) enterLobby(p);
                return;
            }
            logon(p, r);
            if (r.Header.Code == csLogon && lobby == TLobby::AtLogon) enterLobby(p);
            if (r.Header.Code == csRequestRooms) {
                TRoomsList list;
                for (const int32_t id : {101, 102}) {
                    TRoomsList::TEntry e;
                    e.Info.RoomId = id;
                    e.Info.Name = "Room " + std::to_string(id);
                    e.Info.MaxUsers = 10;
                    list.Rooms.push_back(e);
                }
                h.Code = scRoomsList;
                p.SendCommand(h, list.Encode());
                if (lobby == TLobby::AfterRooms) enterLobby(p);
            } else if (r.Header.Code == csJoinRoom) {
                {
                    std::lock_guard lock(peerLock);
                    joined.push_back(r.Header.RoomId);
                }
                TUserRecord me;
                me.UserId = 7;  // the logon reply's
                {
                    std::lock_guard lock(peerLock);
                    me.UserName = lastRequest.UserName;
                }
                h.Code = scUserEntered;
                h.RoomId = r.Header.RoomId;
                h.UserId = 7;
                p.SendCommand(h, me.Encode());
            }
        };
    }

    // Logged on as ann and in room 102, with a line of chat shown.
    void LogOnIntoTheRoom() {
        Open();
        Find<QComboBox>("cbUserName")->setCurrentText("ann");
        Click("btGuestLogin");
        main = wizard->MainForm();
        ASSERT_TRUE(main);
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->RoomCount() == 2; }, 5000));
        engine->JoinRoom(102);
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->CurrentRoomId() == 102; }, 5000));
        ChatLine("a line before the loss");
    }
    // A private line by default; a room line (kept by the room) with the room's id.
    void ChatLine(const std::string& text, int32_t roomId = -1) {
        TChatMessageRecord line;
        line.Sender = "Host";
        line.Text = text;
        TKepCommandHeader h;
        h.Code = scChatMessage;
        h.Sub = roomId < 0 ? mkPrivate : mkRoom;
        h.RoomId = std::max(roomId, 0);
        peer.SendCommand(h, line.Encode());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ChatText().contains(QString::fromStdString(text)); }, 5000));
    }
    QString ChatText() const {
        auto* view = main ? main->findChild<ui::TChatView*>() : nullptr;
        return view ? view->PlainText() : QString();
    }
    // The peer cuts the connection; the window stays and counts down.
    void LoseTheConnection() {
        peer.CloseGracefully();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main && main->Reconnecting(); }, 5000));
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->findChild<QWidget*>("tsReconnect")->isVisible());
        EXPECT_TRUE(ChatText().contains("a line before the loss")) << ChatText().toStdString();
        EXPECT_TRUE(ChatText().contains("Connection lost; reconnecting in 1 s"))
            << ChatText().toStdString();
    }
    // Moves the window's clock to the next try and lets it run.
    void NextTry() {
        windowClock.Advance(main->ReconnectSchedule().SecondsLeft() * 1000.0);
        main->tmIfaceTimer();
    }
    void WaitForWizardDisconnected() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return main.isNull() && wizard->LogonShowing() && wizard->Settled(); },
            10000));
        EXPECT_EQ(Heading(1), "Disconnected");
        EXPECT_FALSE(engine->IsConnected());
    }

    TManualClock windowClock;
    std::atomic<bool> dropLogons{false};
    // When the peer puts the player into the lobby: never, right after the logon reply (as
    // the service does, while the window's try still waits), or after the rooms list.
    enum class TLobby { Never, AtLogon, AfterRooms };
    std::atomic<TLobby> lobby{TLobby::Never};
    std::atomic<bool> lobbySent{false};
    QPointer<ui::TFormMain> main;
    std::vector<int32_t> joined;  // under peerLock
};

TEST_F(Reconnect, ThePeerComesBackAndThePlayerIsInTheSameRoomUnderTheSameName) {
    ASSERT_NO_FATAL_FAILURE(LogOnIntoTheRoom());
    ASSERT_NO_FATAL_FAILURE(LoseTheConnection());
    Shot(*main, "main_reconnecting");
    ui::TFormMain* const window = main;
    NextTry();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return main && !main->Reconnecting() && engine->CurrentRoomId() == 102; }, 10000))
        << ChatText().toStdString();
    EXPECT_EQ(main.data(), window) << "the same window";
    EXPECT_TRUE(peer.WaitForConnection(2));
    {
        std::lock_guard lock(peerLock);
        EXPECT_EQ(lastRequest.UserName, "ann");
        EXPECT_EQ(lastRequest.AccountKind, kLogonGuest);
        EXPECT_EQ(joined, (std::vector<int32_t>{102, 102}));
    }
    EXPECT_TRUE(ChatText().contains("Reconnected"));
    EXPECT_TRUE(ChatText().contains("a line before the loss")) << "the chat stays";
    EXPECT_FALSE(main->findChild<QWidget*>("tsReconnect")->isVisible());
    EXPECT_EQ(main->findChild<QLabel*>("lLocationInfo")->text(), "Room: Room 102");
    // Followed as before: chat still arrives.
    ChatLine("a line after the return");
}

// A guest who typed no name, lost in the lobby: back under the name the server gave, the
// header saying so, and the lobby's chat as it was even though the service puts the player
// into the lobby afresh.
TEST_F(Reconnect, AGuestWithoutANameIsBackInTheLobbyUnderTheSameNameWithItsChat) {
    for (const TLobby when : {TLobby::AtLogon, TLobby::AfterRooms}) {
        SCOPED_TRACE(when == TLobby::AtLogon ? "lobby at the logon" : "lobby after the rooms");
        lobby = when;
        Open();
        Click("btGuestLogin");
        main = wizard->MainForm();
        ASSERT_TRUE(main);
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->CurrentRoomId() == 0; }, 5000));
        EXPECT_EQ(main->findChild<QLabel*>("lUserInfo")->text(), "User: Guest42");
        ChatLine("a line before the loss", 0);
        ASSERT_NO_FATAL_FAILURE(LoseTheConnection());
        NextTry();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return main && !main->Reconnecting() && engine->CurrentRoomId() == 0; },
            10000))
            << ChatText().toStdString();
        {
            std::lock_guard lock(peerLock);
            EXPECT_EQ(lastRequest.UserName, "Guest42");
        }
        EXPECT_EQ(main->findChild<QLabel*>("lUserInfo")->text(), "User: Guest42");
        EXPECT_EQ(main->findChild<QLabel*>("lLocationInfo")->text(), "Lobby");
        EXPECT_TRUE(ChatText().contains("a line before the loss")) << ChatText().toStdString();
        EXPECT_TRUE(ChatText().contains("Reconnected"));
        wizard.reset();
    }
}

TEST_F(Reconnect, TriesThatFindNobodyWaitLongerEachTime) {
    ASSERT_NO_FATAL_FAILURE(LogOnIntoTheRoom());
    dropLogons = true;  // the peer takes the connection and drops it at the logon
    ASSERT_NO_FATAL_FAILURE(LoseTheConnection());
    NextTry();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return ChatText().contains("Connection lost; reconnecting in 2 s"); }, 30000))
        << ChatText().toStdString();
    EXPECT_TRUE(main->Reconnecting());
    EXPECT_EQ(main->findChild<QLabel*>("lReconnect")->text(),
              "Connection lost; reconnecting in 2 s");
    dropLogons = false;
    NextTry();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return main && !main->Reconnecting() && engine->CurrentRoomId() == 102; }, 10000));
}

TEST_F(Reconnect, ARefusedLogonBringsTheWizardBack) {
    ASSERT_NO_FATAL_FAILURE(LogOnIntoTheRoom());
    ASSERT_NO_FATAL_FAILURE(LoseTheConnection());
    refusal = "You are banned";
    NextTry();
    ASSERT_NO_FATAL_FAILURE(WaitForWizardDisconnected());
}

TEST_F(Reconnect, CancelOrEscDuringTheCountdownBringsTheWizardBack) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc);
        ASSERT_NO_FATAL_FAILURE(LogOnIntoTheRoom());
        ASSERT_NO_FATAL_FAILURE(LoseTheConnection());
        if (esc) {
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.data()));
            QTest::keyClick(main.data(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(main->findChild<QPushButton*>("btCancelReconnect"), Qt::LeftButton);
        }
        ASSERT_NO_FATAL_FAILURE(WaitForWizardDisconnected());
        wizard.reset();
    }
}

}  // namespace
}  // namespace kep::test
