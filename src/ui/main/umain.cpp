// Interim frame: an empty window until the frame is built.
#include "ui/main/umain.h"

namespace kep::ui {

// Context and wizard are kept as references, so both must outlive the window. The size set here is
// what holds until something else resizes it.
TFormMain::TFormMain(TUiContext& context, TWizardHost& wizard, QWidget* parent)
    : QWidget(parent), FContext(context), FWizard(wizard) {
    setObjectName("FormMain");
    resize(890, 634);
}

TFormMain::~TFormMain() = default;

void TFormMain::FocusChatInput(bool) {}
void TFormMain::PrefillChatCommand(const QString&) {}
void TFormMain::RepaintUsersList() {}
bool TFormMain::AutoHeightLocked() const { return false; }
void TFormMain::FitPageAreaHeight(int) {}
int TFormMain::PageAreaHeight() const { return 0; }
void TFormMain::SetCaptionsTitle(const QString&) {}
void TFormMain::SetCaptionsTitleVisible(bool) {}
bool TFormMain::LobbyPageShown() const { return true; }
// Null means that no profile dialog is open, so a caller has to test the result before using it.
TFormUserInfo* TFormMain::OpenProfileDialog() const { return nullptr; }

} // namespace kep::ui
