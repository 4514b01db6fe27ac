#pragma once
// A window test's world: the engine connected to the test peer and logged on through a
// delivered logon reply (EngineFixture), a sound manager on SDL's dummy driver, the
// designed look, scripted prompts, and the pieces bundled as the windows' context.
#include "EngineFixture.h"
#include "ScriptedPrompts.h"

#include "sound/USounds.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uUiContext.h"

#include <QDir>
#include <QWidget>

#include <string>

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

    // Writes a picture of the widget into the build folder's shots/, for people to look at.
    static void Shot(QWidget& widget, const std::string& name) {
        QDir().mkpath(ZUMVO_SHOTS_DIR);
        widget.grab().save(QString::fromStdString(std::string(ZUMVO_SHOTS_DIR) + name + ".png"));
    }

    TSounds sounds;
    ui::TLook look;
    TScriptedPrompts prompts;
    std::unique_ptr<ui::TUiContext> context;
};

} // namespace kep::test
