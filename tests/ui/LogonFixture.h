/*
 * Sets up both ends of a logon in one process, so that a test can drive the wizard by widget names
 * and see what reached the other side. The wizard fetches its list from the web server, the list
 * points to the peer's port, and the peer's handler answers from the fields a test sets. SetUp
 * builds profile, engine and context in that order, Open adds the wizard, and TearDown takes them
 * down from the wizard inwards.
 */
#pragma once
// The logon wizard's world: a real engine on the system clock (logons wait for real
// replies), a local web server with the server list, the test game peer answering logons
// as told, a settings store and a runtime folder of its own in a temporary folder.
#include "EngineFixture.h"
#include "LogonAnswers.h"
#include "ScriptedPrompts.h"
#include "Shots.h"
#include "TestWebServer.h"

#include "sound/uSounds.h"
#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uUiContext.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>

namespace kep::test {

class LogonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshFolder("wizard");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        const auto run = folder / "run";
        // Must exist before the chmod: a runtime folder is expected to be open to its owner only,
        // whatever the umask made of it.
        std::filesystem::create_directories(run);
        ::chmod(run.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        std::filesystem::create_directories(folder / "store");
        profile = std::make_unique<TUserProfile>((folder / "store").string() + "/");
        profile->WebSite = "https://zumvo.example/get";
        ServeList("1.5");
        profile->ServerListUrl = web.Url("/hostsa.txt");

        peer.SetAutoConfirm(true);
        peer.OnCommand = [this](TTestPeer& p, const TReceived& r) {
            if (r.Header.Code != csLogon) return;
            const TLogonRequest request = LogonRequestOf(r);
            std::lock_guard lock(peerLock);
            // Kept before the refusal is decided, so a test can also inspect a logon that was
            // refused or left unanswered.
            lastRequest = request;
            if (RefuseOrIgnore(p, refusal, silent)) return;
            TKepCommandHeader h;
            h.Code = scLogonReply;
            const TLogonReplyRecord reply = LogonReplyFor(request, staffMessage);
            p.SendCommand(h, reply.Encode());
        };

        engine = std::make_unique<TKepClient>(profile.get(), SystemClock());
        // Routes guarded errors to the scripted prompts. The lambda holds this fixture, so
        // TearDown must take it out again.
        ui::SetGuardErrorBox([this](const std::string& text) {
            prompts.Error(nullptr, QString::fromStdString(text));
        });
        context = std::make_unique<ui::TUiContext>(
            ui::TUiContext{*engine, *profile, sounds, prompts, look, SystemClock()});
    }
    void TearDown() override {
        // Reverse order of creation: the wizard was built on the context, and the context on the
        // engine. The folder goes after them.
        wizard.reset();
        ui::SetGuardErrorBox(nullptr);
        context.reset();
        engine.reset();
        std::filesystem::remove_all(folder);
    }

    void ServeList(const std::string& clientVersion) {
        web.Serve("/hostsa.txt",
                  "127.0.0.1:" + std::to_string(peer.Port()) + "\r\nclient_ver=" + clientVersion +
                      "\r\nserver_ver=1.0\r\n",
                  "text/plain");
    }

    // Creates and shows the wizard and waits until the first server retrieval is over.
    void Open() {
        wizard = std::make_unique<ui::TFormLogon>(*context);
        ASSERT_FALSE(wizard->Terminated());
        wizard->show();
        // qWaitFor keeps the event loop running meanwhile. A failed assertion leaves only Open,
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return wizard->Settled(); }, 10000));
    }

    // Shortcuts reach only the active window.
    void ActivateWizard() {
        wizard->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    }

    template <class T>
    T* Find(const char* name) const {
        // A missing name fails the test but still returns null, so helpers that use the result at
        // once rely on the name being right.
        T* w = wizard->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QString Heading(int page) const {
        // The number is appended as given, so Heading(2) reads "lHeading2".
        return Find<QLabel>(("lHeading" + std::to_string(page)).c_str())->text();
    }
    QString SubHeading(int page) const {
        return Find<QLabel>(("lSubHeading" + std::to_string(page)).c_str())->text();
    }
    int Page() const { return Find<QStackedWidget>("pcSteps")->currentIndex(); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    static void Shot(QWidget& widget, const std::string& name) { SaveShot(widget, name); }

    std::filesystem::path folder;
    TTestWebServer web;
    TTestPeer peer;
    // The peer's handler holds this while it uses refusal, staffMessage and lastRequest; take it
    // to touch them once logons can arrive.
    std::mutex peerLock;
    std::string refusal;
    std::atomic<bool> silent{false};
    std::string staffMessage;
    TLogonRequest lastRequest;
    std::unique_ptr<TUserProfile> profile;
    std::unique_ptr<TKepClient> engine;
    TSounds sounds;
    ui::TLook look;
    TScriptedPrompts prompts;
    std::unique_ptr<ui::TUiContext> context;
    std::unique_ptr<ui::TFormLogon> wizard;
};

}  // namespace kep::test
