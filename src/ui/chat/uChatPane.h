#pragma once
// The chat pane pMessages: the lines mMessages, the input eMessage and the send button
// btSend (shown only with ShowSendButton).
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QWidget>

#include <cstdint>
#include <string>

namespace kep {
struct TKepMessage;
}

namespace kep::ui {
class TImageButton;
}

namespace kep::ui {

class TFrameServices;

class TChatPane : public QWidget {
    Q_OBJECT

public:
    enum class TScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

    TChatPane(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

    // One line of the engine's kinds; message is the room's stored message or null.
    void AddChatLine(uint8_t kind, int32_t roomId, const std::string& from,
                     const std::string& text, const TKepMessage* message);
    void ReloadChat();
    void ScrollChat(TScroll how);
    void FocusChatInput(bool restoreSelection);
    void SaveChatSelection();
    void PrefillChatCommand(const QString& command);
    void SendMessage();  // aSendMessage
    // Empties the pane and the input.
    void Clear();
    // Shows or hides pSend, the input taking or giving back its width.
    void ShowSendButton(bool show);
    QWidget* Input() const;        // eMessage
    TImageButton* SendButton() const;  // btSend, whose five glyphs the skin sets
    void ApplySkinColors(const TSkinColors& colors);

private:
    TUiContext& FContext;
    TFrameServices& FFrame;
};

} // namespace kep::ui
