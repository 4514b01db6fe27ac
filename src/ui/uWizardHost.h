#pragma once
// What the main window asks of the logon wizard that created it.
#include <cstdint>
#include <string>

class QWidget;

namespace kep::ui {

struct TUiContext;

// The logon that opened the window, for a reconnect: kept in memory only (the password is
// the one typed in this run, written nowhere unless the player had it remembered).
struct TLogonIdentity {
    bool Valid = false;
    std::string UserName;
    std::string Password;
    uint8_t AccountKind = 0;
};

class TWizardHost {
public:
    virtual ~TWizardHost() = default;
    // True while the wizard is up again (after ShowWizard, until it hands over).
    virtual bool LogonShowing() const = 0;
    // Starts the wizard over (the main window closed with a request to go back).
    virtual void ShowWizard() = 0;
    virtual void HideWizard() = 0;
    // Closes the wizard, which ends the program.
    virtual void CloseWizard() = 0;
    // The last logon that worked; none by default.
    virtual TLogonIdentity LastLogon() const { return {}; }
};

// The window of a session, a top-level window freeing itself when closed: the wizard makes
// one at each logon without knowing its class, which the frame's unit defines.
QWidget* NewSessionWindow(TUiContext& context, TWizardHost& wizard);

}  // namespace kep::ui
