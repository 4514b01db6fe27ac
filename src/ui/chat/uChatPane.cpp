// Interim: an empty page until the view is built.
#include "ui/chat/uChatPane.h"

namespace kep::ui {

TChatPane::TChatPane(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("pMessages");
}

void TChatPane::AddChatLine(uint8_t, int32_t, const std::string&, const std::string&,
                            const TKepMessage*) {}
void TChatPane::ReloadChat() {}
void TChatPane::ScrollChat(TScroll) {}
void TChatPane::FocusChatInput(bool) {}
void TChatPane::SaveChatSelection() {}
void TChatPane::PrefillChatCommand(const QString&) {}
void TChatPane::SendMessage() {}
void TChatPane::Clear() {}
void TChatPane::ShowSendButton(bool) {}
QWidget* TChatPane::Input() const { return nullptr; }
TImageButton* TChatPane::SendButton() const { return nullptr; }
void TChatPane::ApplySkinColors(const TSkinColors&) {}

} // namespace kep::ui
