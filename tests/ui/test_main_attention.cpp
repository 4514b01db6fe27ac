// Calling the player back while the window is behind others: a private message, the own
// name in a room line, a new round's picture and the voting start each go out as a desktop
// notification on a private session bus (a dbus-daemon of the test's own, with a small
// notification service), and none while the window is active or the call is switched off;
// a click on the notification brings the window forward. Also what the frame itself adds
// for a new player: the rules behind Shift+F1 and the about box, and a chat line the code
// page can not carry refused with a word and nothing sent, and the voting's start leaving a
// half-typed chat line its keyboard.
#include "MainFixture.h"

#include "engine/uKepGameTexts.h"
#include "protocol/uKepRecords.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uChatView.h"
#include "ui/dialogs/uAbout.h"
#include "ui/main/uAttention.h"
#include "ui/room/uRoomView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

namespace kep::test {
namespace {

// org.freedesktop.Notifications as a desktop offers it, keeping what it was asked to show.
class TFakeNotifications : public QDBusVirtualObject {
public:
    struct TShown {
        QString Summary, Body;
        QStringList Actions;
    };
    std::vector<TShown> Shown;

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" "
            "direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
            "direction=\"in\"/>"
            "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg "
            "type=\"i\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.interface() != ui::TAttention::kService || m.member() != "Notify") return false;
        const QList<QVariant> a = m.arguments();
        if (a.size() != 8) return false;
        Shown.push_back({a[3].toString(), a[4].toString(), a[5].toStringList()});
        bus.send(m.createReply(QVariant::fromValue(static_cast<uint>(Shown.size()))));
        return true;
    }
};

class AttentionTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is missing (package dbus-daemon): no private session bus";
        const std::string config = (folder / "bus.conf").string();
        // A session bus of the test's own: no service directories, so nothing is started
        // on demand and only the fake answers.
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><keep_umask/><listen>unix:tmpdir=/tmp</listen>"
               "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        daemon.start("dbus-daemon", {QString::fromStdString("--config-file=" + config), "--nofork",
                                     "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return daemon.canReadLine() || daemon.waitForReadyRead(50); }, 10000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, "attention-service"));
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, "attention-client"));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(client->isConnected());
        ASSERT_TRUE(service->registerService(ui::TAttention::kService));
        ASSERT_TRUE(service->registerVirtualObject(ui::TAttention::kPath, &fake));

        LogOn("bob", 7);
        Lobby();
        Enter(7);
        auto& f = Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.Attention()->UseBus(*client);
        other.setObjectName("elsewhere");
        other.resize(200, 100);
        other.show();
    }
    void TearDown() override {
        if (form) delete form.data();
        if (service) {
            service->unregisterObject(ui::TAttention::kPath);
            service.reset();
            QDBusConnection::disconnectFromBus("attention-service");
        }
        if (client) {
            client.reset();
            QDBusConnection::disconnectFromBus("attention-client");
        }
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
        MainFixture::TearDown();
    }
    void Activate(QWidget& w) {
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    bool WaitShown(std::size_t n) {
        return QTest::qWaitFor([&] { return fake.Shown.size() >= n; }, 5000) &&
               fake.Shown.size() == n;
    }
    void RoomState(uint8_t state) {
        TRoomStateRecord s;
        s.GameState = state;
        s.RoundNumber = 1;
        s.TimeLeft = 20000;
        Deliver(scRoomState, s.Encode(), 7);
    }

    QProcess daemon;
    std::unique_ptr<QDBusConnection> service, client;
    TFakeNotifications fake;
    QWidget other;
};

TEST_F(AttentionTest, EachCallIsANotificationOnlyWhileTheWindowIsNotActive) {
    Activate(other);
    ASSERT_FALSE(form->isActiveWindow());
    ChatFromServer(mkPrivate, "ann", "are you there?", 0, "bob");
    ASSERT_TRUE(WaitShown(1));
    EXPECT_EQ(fake.Shown[0].Summary, "Private message from ann");
    EXPECT_EQ(fake.Shown[0].Body, "are you there?");
    EXPECT_TRUE(fake.Shown[0].Actions.contains("default"));

    // The own name as a word of a room line, in any case; not inside another name, not
    // the player's own line, not another room's.
    ChatFromServer(mkRoom, "cid", "bobby is here", 7);
    ChatFromServer(mkRoom, "bob", "I am bob", 7);
    ChatFromServer(mkRoom, "cid", "bob, look", 12);
    ChatFromServer(mkRoom, "cid", "well done, Bob.", 7);
    ASSERT_TRUE(WaitShown(2));
    EXPECT_EQ(fake.Shown[1].Summary, "cid mentioned you");
    EXPECT_EQ(fake.Shown[1].Body, "well done, Bob.");

    // The round's picture and the voting, once each as their state begins.
    RoomState(1);
    RoomState(2);
    RoomState(2);
    ASSERT_TRUE(WaitShown(3));
    EXPECT_EQ(fake.Shown[2].Summary, "Round 2: a new picture");
    RoomState(3);
    ASSERT_TRUE(WaitShown(4));
    EXPECT_EQ(fake.Shown[3].Summary, "Round 2: the voting started");

    // While the window is active nothing goes out; the next call after it shows that.
    Activate(*form);
    ChatFromServer(mkPrivate, "ann", "seen?", 0, "bob");
    RoomState(1);
    RoomState(2);
    Activate(other);
    ChatFromServer(mkPrivate, "ann", "now?", 0, "bob");
    ASSERT_TRUE(WaitShown(5));
    EXPECT_EQ(fake.Shown[4].Body, "now?");
}

TEST_F(AttentionTest, ACallSwitchedOffStaysQuiet) {
    Activate(other);
    profile->AttentionPrivateMessage = false;
    profile->AttentionNewPicture = false;
    ChatFromServer(mkPrivate, "ann", "hello", 0, "bob");
    RoomState(1);
    RoomState(2);
    // The calls still on go out, and they alone.
    RoomState(3);
    ASSERT_TRUE(WaitShown(1));
    EXPECT_EQ(fake.Shown[0].Summary, "Round 2: the voting started");
}

TEST_F(AttentionTest, AClickOnTheNotificationBringsTheWindowForward) {
    Activate(other);
    form->showMinimized();
    ChatFromServer(mkPrivate, "ann", "come back", 0, "bob");
    ASSERT_TRUE(WaitShown(1));
    int raised = 0;
    QObject::connect(form->Attention(), &ui::TAttention::Raised, [&] { ++raised; });
    // Another program's notification is none of ours.
    QDBusMessage foreign = QDBusMessage::createSignal(ui::TAttention::kPath,
                                                      ui::TAttention::kService, "ActionInvoked");
    foreign << 99u << QStringLiteral("default");
    service->send(foreign);
    QDBusMessage click = QDBusMessage::createSignal(ui::TAttention::kPath, ui::TAttention::kService,
                                                    "ActionInvoked");
    click << 1u << QStringLiteral("default");
    service->send(click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raised > 0; }, 5000));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(form->isMinimized());
}

// No service on the bus: the calls cost nothing and say nothing.
TEST_F(AttentionTest, NoServiceNoNotificationNoError) {
    service->unregisterService(ui::TAttention::kService);
    Activate(other);
    ChatFromServer(mkPrivate, "ann", "anyone?", 0, "bob");
    ASSERT_EQ(form->Attention()->Pending(), 1);
    // The bus answers the call with an error, which ends it quietly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Attention()->Pending() == 0; }, 5000));
    EXPECT_TRUE(fake.Shown.empty());
    EXPECT_TRUE(prompts.Asked.empty());
}

TEST_F(MainFixture, TheRulesOpenFromTheKeyAndFromTheAboutBox) {
    LogOn("bob", 7);
    Lobby();
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QString rules;
    AnswerDialog(
        f, "FormHowToPlay",
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "How to play");
            Shot(d, "how_to_play");
            rules = d.findChild<QTextBrowser*>("mRules")->toPlainText();
        },
        true);
    QTest::keyClick(&f, Qt::Key_F1, Qt::ShiftModifier);
    for (const THowToPlaySection& s : HowToPlaySections()) {
        EXPECT_TRUE(rules.contains(QString::fromStdString(s.Heading))) << s.Heading;
        EXPECT_TRUE(rules.contains(QString::fromStdString(s.Text))) << s.Heading;
    }
    for (const char* word : {"only if they voted", "Token", "Guests", "Members", "rank"})
        EXPECT_TRUE(rules.contains(word)) << word;

    ui::TFormAbout about(*context, &f);
    bool opened = false;
    AnswerDialog(
        about, "FormHowToPlay", [&](QDialog&) { opened = true; }, true);
    // The click runs the rules' own loop until they are answered, then the box closes.
    QTimer::singleShot(0, [&] {
        about.findChild<QPushButton*>("btHowToPlay")->click();
        about.accept();
    });
    about.exec();
    EXPECT_TRUE(opened);
}

TEST_F(MainFixture, AChatLineTheCodePageCanNotCarryIsRefusedWithAWordAndNothingSent) {
    LogOn("bob", 7);
    Lobby();
    auto& f = Open();
    auto* input = static_cast<QLineEdit*>(f.ChatPane()->Input());
    const QString line = QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 all");
    input->setText(line);
    Sent();
    QTest::keyClick(input, Qt::Key_Return);
    for (auto& c : Sent()) EXPECT_NE(c->Code(), csChatMessage);
    // The line stays to be mended; the pane says which characters.
    EXPECT_EQ(input->text(), line);
    const QString shown = f.ChatPane()->Messages()->PlainText();
    EXPECT_TRUE(shown.contains("Not sent")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("\u041F \u0440 \u0438 \u0432 \u0435 \u0442")));
    // Text from the server shows as it arrives, what the code page holds and its '?' alike.
    ChatFromServer(mkPrivate, "ann", "Gr\u00FC\u00DFe \u20AC? ok", 0, "bob");
    EXPECT_TRUE(f.ChatPane()->Messages()->PlainText().contains(
        QString::fromUtf8("Gr\u00FC\u00DFe \u20AC? ok")))
        << f.ChatPane()->Messages()->PlainText().toStdString();
    input->setText("Hi all");
    QTest::keyClick(input, Qt::Key_Return);
    bool sent = false;
    for (auto& c : Sent()) sent = sent || c->Code() == csChatMessage;
    EXPECT_TRUE(sent);
}

// The voting's start takes the keyboard to the grid, but a half-typed chat line keeps it,
// also when it was typed before the player switched to another window.
TEST_F(MainFixture, VotingTakesTheKeyboardButLeavesAHalfTypedChatLine) {
    LogOn("bob", 7);
    Lobby();
    Enter(7);
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QWidget* grid = f.RoomView()->CaptionsGrid();
    auto* input = static_cast<QLineEdit*>(f.ChatPane()->Input());
    const auto Vote = [&](uint8_t round) {
        TCaptionsList list;
        for (const char* text : {"first", "second"}) {
            TCaptionRecord r;
            r.AuthorName = "ann";
            r.Text = text;
            list.Captions.push_back(r);
        }
        Deliver(scVotingCaptions, list.Encode(), 7);
        TRoomStateRecord s;
        s.RoundNumber = round;
        s.TimeLeft = 20000;
        s.GameState = 1;
        Deliver(scRoomState, s.Encode(), 7);
        s.GameState = 3;
        Deliver(scRoomState, s.Encode(), 7);
    };
    f.FocusChatInput(false);
    Vote(0);
    EXPECT_EQ(f.focusWidget(), grid);

    f.FocusChatInput(false);
    QTest::keyClicks(input, "half a li");
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Vote(1);
    EXPECT_EQ(f.focusWidget(), input);
    EXPECT_EQ(input->text(), "half a li");
}

}  // namespace
}  // namespace kep::test
