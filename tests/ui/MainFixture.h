#pragma once
// The main window's world: the UI fixture, a logon wizard stand-in that counts what it
// was asked, and the window built over them; a skin chosen in the store and the answer to
// a dialog the window opens.
#include "UiFixture.h"

#include "ui/uWizardHost.h"
#include "ui/main/uMain.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

namespace kep::test {

class TFakeWizard : public ui::TWizardHost {
public:
    bool Showing = false;
    int Shown = 0, Hidden = 0, Closed = 0;
    bool LogonShowing() const override { return Showing; }
    void ShowWizard() override {
        ++Shown;
        Showing = true;
    }
    void HideWizard() override { ++Hidden; }
    void CloseWizard() override { ++Closed; }
};

class MainFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        profile->MuteAll = true;
    }
    void TearDown() override {
        delete form.data();
        UiFixture::TearDown();
    }
    ui::TFormMain& Open() {
        form = new ui::TFormMain(*context, wizard);
        form->show();
        return *form;
    }
    template <class T>
    T* Child(const char* name) const {
        return form->findChild<T*>(name);
    }
    // The skin as the store reads it from kep.ini.
    void UseSkin(const std::string& name) {
        profile->Skin = name;
        std::ofstream(profile->StoreFolder + "kep.ini") << "[GUI]\r\nskin=" << name << "\r\n";
        profile->Load("kep.ini");
    }
    // Waits for the dialog named name to be shown, lets look see it, then ends it.
    static void AnswerDialog(QWidget& owner, const char* name, std::function<void(QDialog&)> look,
                             bool accept) {
        auto answer = std::make_shared<std::function<void()>>();
        *answer = [&owner, name, look, accept, weak = std::weak_ptr(answer)] {
            auto* d = owner.findChild<QDialog*>(name);
            if (!d || !d->isVisible()) {
                if (auto again = weak.lock()) QTimer::singleShot(5, [again] { (*again)(); });
                return;
            }
            look(*d);
            if (accept)
                d->accept();
            else
                d->reject();
        };
        QTimer::singleShot(0, [answer] { (*answer)(); });
    }

    TFakeWizard wizard;
    QPointer<ui::TFormMain> form;
};

}  // namespace kep::test
