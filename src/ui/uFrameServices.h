#pragma once
// What the views inside the main window ask of the frame. The frame implements it; a test
// of one view alone gives its own.
#include <QString>

#include <string>

namespace kep::ui {

class TFrameServices {
public:
    virtual ~TFrameServices() = default;

    // The chat input (the chat pane's), for the views that hand the focus back to it.
    virtual void FocusChatInput(bool restoreSelection) = 0;
    // "/%s %s" with the command and the input's trimmed text, then the focus to the input.
    virtual void PrefillChatCommand(const QString& command) = 0;
    virtual void RepaintUsersList() = 0;
    // The player is typing in the chat input now (it has the focus and holds text), so a
    // new game state must not take the keyboard away from it.
    virtual bool ChatInputBusy() const { return false; }

    // The paperclip btAutoheight is down: loading a picture keeps the page area's height.
    virtual bool AutoHeightLocked() const = 0;
    // Gives the page area (pcDesignTabs) the height the picture asks for, less what the
    // chat panel's minimum and the splitter need; its own minimum still applies.
    virtual void FitPageAreaHeight(int height) = 0;
    virtual int PageAreaHeight() const = 0;

    // The captions title floating over the work area.
    virtual void SetCaptionsTitle(const QString& text) = 0;
    virtual void SetCaptionsTitleVisible(bool visible) = 0;
    // The page control shows the lobby page.
    virtual bool LobbyPageShown() const = 0;

    // An error line of the chat, for the profile dialog while one is open (a refused
    // submission is told there too); nothing when none is.
    virtual void ShowProfileSubmitError(const std::string& text) = 0;
};

}  // namespace kep::ui
