#pragma once
// TFormMain, the window a player lives in after logging on: the frame of the lobby, room,
// chat and users views, with the skin, the stored placement, the engine's events, the
// 40 ms interface timer and the navigation.
#include "ui/main/uFrameServices.h"
#include "ui/uUiContext.h"

#include <QWidget>

namespace kep::ui {

class TWizardHost;

class TFormMain : public QWidget, public TFrameServices {
    Q_OBJECT

public:
    TFormMain(TUiContext& context, TWizardHost& wizard, QWidget* parent = nullptr);
    ~TFormMain() override;

    // TFrameServices
    void FocusChatInput(bool restoreSelection) override;
    void PrefillChatCommand(const QString& command) override;
    void RepaintUsersList() override;
    bool AutoHeightLocked() const override;
    void FitPageAreaHeight(int height) override;
    int PageAreaHeight() const override;
    void SetCaptionsTitle(const QString& text) override;
    void SetCaptionsTitleVisible(bool visible) override;
    bool LobbyPageShown() const override;
    TFormUserInfo* OpenProfileDialog() const override;

private:
    TUiContext& FContext;
    TWizardHost& FWizard;
};

} // namespace kep::ui
