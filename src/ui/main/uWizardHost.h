#pragma once
// What the main window asks of the logon wizard that created it.
namespace kep::ui {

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
};

} // namespace kep::ui
