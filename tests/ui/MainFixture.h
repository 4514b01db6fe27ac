#pragma once
// The main window's world: the UI fixture, a logon wizard stand-in that counts what it
// was asked, and the window built over them.
#include "UiFixture.h"

#include "ui/main/uWizardHost.h"
#include "ui/main/umain.h"

#include <QPointer>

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

    TFakeWizard wizard;
    QPointer<ui::TFormMain> form;
};

} // namespace kep::test
