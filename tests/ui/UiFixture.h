#pragma once
// A window test's world: the engine connected to the test peer and logged on through a
// delivered logon reply (EngineFixture), a sound manager on SDL's dummy driver, the
// designed look, scripted prompts, and the pieces bundled as the windows' context; the
// server's users lists and chat lines as the windows' tests deliver them.
#include "EngineFixture.h"
#include "ScriptedPrompts.h"
#include "Shots.h"

#include "protocol/uKepChatRecords.h"

#include "sound/uSounds.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uUiContext.h"

#include <QDir>
#include <QWidget>

#include <string>
#include <vector>

namespace kep::test {

class UiFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui::SetGuardErrorBox([this](const std::string& text) {
            prompts.Error(nullptr, QString::fromStdString(text));
        });
        context = std::make_unique<ui::TUiContext>(
            ui::TUiContext{*engine, *profile, sounds, prompts, look, clock});
    }
    void TearDown() override {
        ui::SetGuardErrorBox(nullptr);
        context.reset();
        EngineFixture::TearDown();
    }

    // The named control inside form; a test fails when it is missing.
    template <class T>
    static T* Find(QWidget& form, const char* name) {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static TUserRecord User(int32_t id, const std::string& name, int32_t points, int32_t rank = 0,
                            uint8_t status = 0) {
        TUserRecord u;
        u.UserId = id;
        u.UserName = name;
        u.Points = points;
        u.Tokens = id * 3;
        u.RankIndex = rank;
        u.RankAbbreviation = "R" + std::to_string(rank);
        u.Status = status;
        return u;
    }
    void RoomUsers(int32_t roomId, const std::vector<TUserRecord>& list) {
        TUsersList payload;
        payload.Users = list;
        Deliver(scRoomUsers, payload.Encode(), roomId);
    }
    void ChatFromServer(uint8_t kind, const std::string& from, const std::string& text,
                        int32_t roomId, const std::string& to = std::string()) {
        TChatMessageRecord r;
        r.Sender = from;
        r.Recipient = to;
        r.Text = text;
        Deliver(scChatMessage, r.Encode(), roomId, 99, kind);
    }

    // Writes a checked picture of the widget into the build folder's shots/.
    static void Shot(QWidget& widget, const std::string& name) { SaveShot(widget, name); }

    TSounds sounds;
    ui::TLook look;
    TScriptedPrompts prompts;
    std::unique_ptr<ui::TUiContext> context;
};

}  // namespace kep::test
