// The desktop client against the reference service with bots, in-process: the program's own
// start-up, then its windows driven from the keyboard as a player would. A guest logs on,
// joins the bots' room, captions every round, votes, sees the game winner; then the service
// stops and the program is back at the wizard saying "Disconnected". The engine is read only
// to check what the windows say, never to act.
#include "FastService.h"
#include "ScriptedPrompts.h"
#include "SmallDisk.h"
#include "app/uProgram.h"
#include "engine/uKepClientEngine.h"
#include "protocol/uVocabulary.h"
#include "ui/logon/uFormLogon.h"
#include "ui/main/uMain.h"
#include "ui/room/uCaptionsGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace kep::test {
namespace {

using namespace std::chrono_literals;

constexpr int kStartTimeout = 15000;  // ms
constexpr int kGameTimeout = 60000;  // a game takes 15 s at most; one joined late, two

template <class T = QWidget>
T* Find(const QWidget* window, const char* name) {
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

class DesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zumvo-e2e-desktop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The program's store and key file; the fonts' cache under HOME stays where it is.
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    }
    void TearDown() override {
        program.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }

    void StartServer() {
        auto service = StartFastService(folder / "server");
        server = std::move(service.Process);
        listUrl = service.ListUrl;
        ASSERT_FALSE(listUrl.empty());
    }

    void StartProgram() {
        app::TAppOptions options;
        options.ServerListUrl = listUrl;
        auto scripted = std::make_unique<TScriptedPrompts>();
        prompts = scripted.get();
        program = std::make_unique<app::TProgram>(options, std::move(scripted),
                                                  QStringLiteral("zumvo-e2e-%1").arg(::getpid()));
        ASSERT_TRUE(program->Start());
    }

    // What the windows said, for a failure's message: each change of a watched text.
    void Note(const QString& what, const QString& text) {
        QString& last = lastSaid[what];
        if (text.isEmpty() || text == last) return;
        last = text;
        log.push_back(what + ": " + text);
    }
    std::string Log() const {
        std::string out;
        for (const auto& line : log) out += "  " + line.toStdString() + "\n";
        for (const auto& asked : prompts->Asked)
            out += "  [" + asked.Kind.toStdString() + "] " + asked.Text.toStdString() + "\n";
        return out;
    }

    // The wizard's step 1, then a guest logon from the keyboard; the main window is up.
    ui::TFormMain* LogOnAsGuest(const QString& name) {
        ui::TFormLogon& wizard = program->Wizard();
        if (!QTest::qWaitForWindowActive(&wizard, kStartTimeout)) return nullptr;
        if (!QTest::qWaitFor([&] { return wizard.findChild<QWidget*>("tsStep1") != nullptr; },
                             kStartTimeout))
            return nullptr;
        auto* userName = wizard.findChild<QComboBox*>("cbUserName");
        auto* guestButton = wizard.findChild<QWidget*>("btGuestLogin");
        if (!QTest::qWaitFor(
                [&] {
                    return userName && guestButton && wizard.Settled() &&
                           guestButton->isEnabled() && guestButton->isVisible();
                },
                kStartTimeout))
            return nullptr;
        QWidget* nameInput =
            userName->lineEdit() ? static_cast<QWidget*>(userName->lineEdit()) : userName;
        QTest::keyClick(nameInput, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nameInput, name);
        QTest::keyClick(&wizard, Qt::Key_F, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return wizard.MainForm() && wizard.MainForm()->isVisible(); },
                             kStartTimeout))
            return nullptr;
        return wizard.MainForm();
    }

    std::filesystem::path folder;
    std::string listUrl;
    std::unique_ptr<TChildProcess> server;
    std::unique_ptr<app::TProgram> program;
    TScriptedPrompts* prompts = nullptr;
    std::vector<QString> log;
    std::map<QString, QString> lastSaid;
};

TEST_F(DesktopEndToEnd, AGuestPlaysAWholeGameThenTheServiceGoesAway) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ui::TFormLogon& wizard = program->Wizard();
    TKepClient& engine = program->Engine();
    // A service that goes away for good: no five minutes of tries before the wizard.
    program->Profile().AutoReconnect = false;

    // The wizard finds the servers and offers step 1 (built at its first activation).
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard, kStartTimeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.findChild<QWidget*>("tsStep1") != nullptr; },
                                kStartTimeout))
        << Log();
    auto* steps = Find<QStackedWidget>(&wizard, "pcSteps");
    auto* step1 = Find(&wizard, "tsStep1");
    auto* userName = Find<QComboBox>(&wizard, "cbUserName");
    auto* guestButton = Find(&wizard, "btGuestLogin");
    ASSERT_TRUE(steps && step1 && userName && guestButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return wizard.Settled() && steps->currentWidget() == step1 && guestButton->isEnabled();
        },
        kStartTimeout))
        << Log();

    // A guest name typed over whatever is there, then Alt+F, "&Free Guest Access".
    QWidget* nameInput =
        userName->lineEdit() ? static_cast<QWidget*>(userName->lineEdit()) : userName;
    QTest::keyClick(nameInput, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(nameInput, "Tester");
    QTest::keyClick(&wizard, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.MainForm() && wizard.MainForm()->isVisible(); },
                                kStartTimeout))
        << Log();
    ui::TFormMain* main = wizard.MainForm();
    EXPECT_EQ(main->objectName(), "FormMain");
    EXPECT_EQ(engine.OwnUserName(), "Tester");

    // The lobby: the first room is the fullest, the bots' room; Enter joins it.
    auto* rooms = Find<QAbstractItemView>(main, "lvRooms");
    ASSERT_TRUE(rooms);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rooms->isVisible() && rooms->model()->rowCount() > 0; }, kStartTimeout));
    rooms->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rooms, Qt::Key_Home);
    QTest::keyClick(rooms, Qt::Key_Return);
    auto* roomPage = Find(main, "tsRoom");
    ASSERT_TRUE(roomPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.CurrentRoom() && roomPage->isVisible(); },
                                kStartTimeout))
        << Log();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return engine.CurrentRoom() && engine.CurrentRoom()->UserCount() >= 4; },
        kStartTimeout))
        << "the bots and we";

    auto* captionPage = Find(main, "tsEnterCaption");
    auto* caption = Find<QTextEdit>(main, "eCaption");
    auto* captionResult = Find<QLabel>(main, "lCaptionResult");
    auto* grid = Find<ui::TCaptionsGrid>(main, "sgCaptions");
    auto* wonUser = Find<QLabel>(main, "lWonUser");
    ASSERT_TRUE(captionPage && caption && captionResult && grid && wonUser);

    // Play: a caption in every round that lets us, a vote in every voting state, retried with
    // the next digit while refused, never for our own caption.
    using TRound = std::pair<int32_t, int>;  // game number, round number
    std::map<TRound, QString> sent;
    std::set<TRound> accepted;
    std::map<TRound, int> votesTried;
    std::set<TRound> votesConfirmed;
    const auto step = [&]() -> bool {
        const TKepClientRoom* room = engine.CurrentRoom();
        if (!room) return false;
        const TRound round{room->GameNumber(), room->RoundNumber()};
        Note("state", QStringLiteral("game %1 round %2 state %3")
                          .arg(round.first)
                          .arg(round.second)
                          .arg(room->GameStateValue()));
        Note("caption", captionResult->text());
        Note("winner page", wonUser->text());

        if (captionPage->isVisible() && caption->isEnabled() && !sent.contains(round)) {
            const QString text = QStringLiteral("Tester's caption for game %1 round %2")
                                     .arg(round.first)
                                     .arg(round.second);
            if (!caption->hasFocus()) QTest::mouseClick(caption->viewport(), Qt::LeftButton);
            QTest::keyClicks(caption, text);
            QTest::keyClick(caption, Qt::Key_Return);
            sent[round] = text;
            Note("sent", text);
        }
        if (captionResult->text() == "Your caption was accepted" && sent.contains(round))
            accepted.insert(round);

        const auto own = sent.find(round);
        const uint8_t state = room->GameStateValue();
        if (grid->isVisible() && (state == gsVoting || state == gsCaptions) &&
            grid->VoteConfirmed())
            votesConfirmed.insert(round);
        if (grid->isVisible() && state == gsVoting && !grid->VoteConfirmed() && grid->isEnabled()) {
            // The first untried row showing a caption not our own; none while the captions
            // are still on their way.
            int& tried = votesTried[round];
            const int rows = grid->model()->rowCount();
            const auto textAt = [&](int row) {
                return grid->model()->index(row, grid->CaptionColumn()).data().toString();
            };
            int row = tried;
            while (row < rows &&
                   (textAt(row).isEmpty() || (own != sent.end() && textAt(row) == own->second)))
                ++row;
            if (row < rows && row < 9) {
                grid->setFocus(Qt::TabFocusReason);
                QTest::keyClick(grid, static_cast<Qt::Key>(Qt::Key_1 + row));
                Note("vote", QStringLiteral("key %1 for \"%2\"").arg(row + 1).arg(textAt(row)));
                tried = row + 1;
            }
        }

        // The end of a game we captioned in, having voted at least once.
        const bool captionedThisGame = std::any_of(
            sent.begin(), sent.end(), [&](const auto& r) { return r.first.first == round.first; });
        if (wonUser->isVisible() && captionedThisGame && !votesConfirmed.empty() &&
            (wonUser->text().contains(" is the game winner, who receives a Token!") ||
             wonUser->text().contains(" is the game winner, who moves up the ranks!"))) {
            return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(step, kGameTimeout)) << Log();
    EXPECT_FALSE(accepted.empty()) << Log();

    // The service stops: the program goes back to the wizard, which says so.
    server->Signal(SIGTERM);
    const auto disconnectedShown = [&] {
        if (!wizard.isVisible()) return false;
        for (auto* heading : wizard.findChildren<QLabel*>())
            if (heading->objectName().startsWith("lHeading") && heading->isVisible() &&
                heading->text() == "Disconnected")
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(disconnectedShown, 20000)) << Log();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wizard.MainForm(); }, 5000))
        << "the session's window is freed";
    EXPECT_EQ(server->Wait(10s), std::optional<int>(0));
    EXPECT_TRUE(prompts->Texts("error").isEmpty()) << Log();
}

// A logged-on program with its sound going ends on an end signal as on Quit: status 0 from
// the event loop, logged out, what the player changed saved, the guard free for a new start.
TEST_F(DesktopEndToEnd, AnEndSignalWhileLoggedOnEndsTheProgramLikeQuit) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ui::TFormMain* main = LogOnAsGuest("Signalled");
        ASSERT_NE(main, nullptr) << Log();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return program->Engine().RoomCount() > 0; }, kStartTimeout));
        program->Profile().MusicVolume = 77;  // changed in this run
        QElapsedTimer took;
        QTimer::singleShot(0, [&] {
            took.start();
            ::kill(::getpid(), signal);
        });
        QTimer::singleShot(20000, [] { QApplication::exit(99); });  // only for a hang
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_FALSE(program->Engine().IsConnected());
        EXPECT_EQ(program->Wizard().MainForm(), nullptr);
        program.reset();
        std::ifstream file(folder / "data" / "Kep" / "kep.ini");
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("music_volume=77"), std::string::npos) << text;
    }
    // The guard was let go: a new start is not refused.
    app::TProgram again(app::TAppOptions{}, std::make_unique<TScriptedPrompts>(),
                        QStringLiteral("zumvo-e2e-%1").arg(::getpid()));
    EXPECT_TRUE(again.Start());
}

TEST_F(DesktopEndToEnd, AnUnreadableSettingsFileIsReportedAndNothingIsWrittenOverIt) {
    // Taken by a folder: unreadable for root as well.
    const std::string settings = folder.string() + "/data/Kep/kep.ini";
    std::filesystem::create_directories(settings);
    auto scripted = std::make_unique<TScriptedPrompts>();
    prompts = scripted.get();
    program = std::make_unique<app::TProgram>(app::TAppOptions{}, std::move(scripted),
                                              QStringLiteral("zumvo-e2e-%1").arg(::getpid()));
    EXPECT_TRUE(prompts->Texts("error").contains(QString::fromStdString(
        "Cannot read the settings file \"" + settings + "\": " + std::strerror(EISDIR) +
        "\nThe default settings are used.")))
        << Log();
    program.reset();
    EXPECT_TRUE(std::filesystem::is_directory(settings));
    EXPECT_TRUE(std::filesystem::is_empty(settings));
}

// Errors told after the program, which owns its prompts, is gone.
class TKeptPrompts : public TScriptedPrompts {
public:
    explicit TKeptPrompts(QStringList& errors) : FErrors(errors) {}
    void Error(QWidget* parent, const QString& text) override {
        FErrors << text;
        TScriptedPrompts::Error(parent, text);
    }

private:
    QStringList& FErrors;
};

TEST_F(DesktopEndToEnd, ASettingsFileThatCannotBeSavedAtTheEndIsReported) {
    const TSmallDisk disk(folder / "data");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    QStringList errors;
    program =
        std::make_unique<app::TProgram>(app::TAppOptions{}, std::make_unique<TKeptPrompts>(errors),
                                        QStringLiteral("zumvo-e2e-%1").arg(::getpid()));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const std::string ini = (disk.Path() / "Kep" / "kep.ini").string();
    ASSERT_TRUE(std::filesystem::exists(ini));
    std::ifstream in(ini, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    program->Profile().UserName = "changed";
    ASSERT_TRUE(disk.Fill());
    program.reset();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Error while saving kep.ini to folder "))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(std::strerror(ENOSPC))))
        << errors[0].toStdString();
    std::ifstream after(ini, std::ios::binary);
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()),
        before);
}

}  // namespace
}  // namespace kep::test

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    kep::app::TProgram::PrepareApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
