#pragma once
// The chat pane pMessages: the lines mMessages, the input eMessage and the send button
// btSend (shown only with ShowSendButton).
#include "engine/uKepChatLog.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QWidget>

class QLineEdit;

#include <cstdint>
#include <string>

namespace kep {
struct TKepMessage;
}  // namespace kep

namespace kep::ui {
class TImageButton;
class TChatView;
struct TChatLine;
}  // namespace kep::ui

namespace kep::ui {

class TFrameServices;

class TChatPane : public QWidget {
    Q_OBJECT

public:
    enum class TScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

    TChatPane(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

    // One line of the engine's kinds; message is the room's stored message or null.
    void AddChatLine(uint8_t kind, int32_t roomId, const std::string& from, const std::string& text,
                     const TKepMessage* message);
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
    QWidget* Input() const;  // eMessage
    // The player is typing a line: the input has the window's focus and holds text.
    bool IsTyping() const;
    TImageButton* SendButton() const;  // btSend, whose five glyphs the skin sets
    void ApplySkinColors(const TSkinColors& colors);
    // The five glyphs of btSend from the look (designed or the skin's).
    void RefreshPictures();

    TChatView* Messages() const;  // mMessages
    // FChatSelStart, FChatSelLength: the input's selection as last remembered.
    int ChatSelStart() const { return FChatSelStart; }
    int ChatSelLength() const { return FChatSelLength; }

    static constexpr int kMaxInputLength = 2000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMessages();
    QWidget* BuildInputRow();
    // One line; sideEffects off while rebuilding (old error lines are not re-reported).
    void AddLine(const TSkinColors& colors, uint8_t kind, int32_t roomId, const std::string& from,
                 const std::string& text, const TKepMessage* message, bool sideEffects);
    void AppendLine(const TChatLine& line);
    void ClearLines();
    // With KeepChatLogs: the line into its conversation's log; a failure said once in the chat.
    void KeepInLog(uint8_t kind, int32_t roomId, const std::string& from, const std::string& text,
                   const TKepMessage* message);
    void PostScrollToBottom();
    void InputChanged();
    bool InputKey(int key);

    TUiContext& FContext;
    TFrameServices& FFrame;
    TChatView* mMessages = nullptr;
    QWidget* pMessage = nullptr;
    QLineEdit* eMessage = nullptr;
    QWidget* pSend = nullptr;
    TImageButton* btSend = nullptr;
    int FChatSelStart = 0;
    int FChatSelLength = 0;
    bool FScrollPosted = false;
    bool FCutting = false;
    TKepChatLog FChatLog;
};

}  // namespace kep::ui
