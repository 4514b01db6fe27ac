#pragma once
// TFormLogon, the logon wizard and the program's main form: it refuses a second copy,
// finds the game servers, collects host, name, password and proxy settings, logs on as a
// member or a guest through the engine, shows the outcome, and hands over to the main
// window; when the main window asks to go back it starts over. Closing it ends the program.
//
// Its long steps (server retrieval, connect, logon) block on the GUI thread and keep the
// window alive through the engine's OnWork, which lets pending events run; so a user's
// click (Cancel, Exit) can arrive in the middle of them.
#include "engine/uKepEvent.h"
#include "ui/uWizardHost.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QAction;
class QVBoxLayout;

namespace kep {
class TSound;
}  // namespace kep

namespace kep::ui {

class TLogonStyle;

class TFormMain;
class TOneInstance;
class TUpdateAnimation;
struct TFormLogonUi;

class TFormLogon : public QWidget, public TWizardHost {
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 473;
    static constexpr int kDesignHeight = 338;
    static constexpr double kOwnVersion = 1.5;
    enum TStep { stStep0 = 0, stStep1 = 1, stStep2 = 2, stNeedUpdate = 3 };

    // instanceName: what the single-instance guard is named after (the executable's file
    // name when empty).
    explicit TFormLogon(TUiContext& context, QWidget* parent = nullptr,
                        const QString& instanceName = QString());
    ~TFormLogon() override;

    // TWizardHost
    bool LogonShowing() const override { return FLogonShowing; }
    void ShowWizard() override;
    void HideWizard() override;
    void CloseWizard() override;
    TLogonIdentity LastLogon() const override { return FLastLogon; }

    // Ends the program as Quit does, from wherever it stands (a signal asks): open dialogs
    // are cancelled, a logged-on player is logged out, then the window that is up quits.
    void QuitProgram();

    // Another copy runs (or the guard could not tell): the program ends without a window.
    bool Terminated() const { return FTerminated; }

    void GoToStep0(bool autoRun);
    void ShowStep1();
    void ShowLogonProgress(const QString& text);
    void LogonDone(const QString& info, const QString& staffMessage);
    void ShowNeedUpdate();
    void LoadLoginFields();
    void SaveLoginFields();
    void SaveProxyFields();

    // The window that brings this one to the front for a later copy: the wizard or the
    // main window, whichever is up, then its last active pop-up.
    void RaisePriorInstance();

    // The window of the session now, or null; the frame's class for whoever includes it.
    template <class TFrame = TFormMain>
    TFrame* MainForm() const {
        return qobject_cast<TFrame*>(FMainForm.data());
    }
    TOneInstance* SingleInstance() const { return FSingleInstance; }
    TUpdateAnimation* Animation() const;  // null until ShowNeedUpdate
    QAction* Action(const QString& name) const;
    bool ActionsSuspended() const { return FActionsSuspended; }
    int HostTag() const { return FHostTag; }
    // The first activation ran, and no retrieval or logon is waiting now.
    bool Settled() const { return !FFirstActivation && !FBusy; }

signals:
    // The wizard was closed: the program ends.
    void Closed();
    // Its first frame is drawn whole, controls included (start-up timing).
    void FirstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // uFormLogon_layout.cpp: one function per area.
    void BuildActions();
    QWidget* BuildHeading(int page, const QString& heading, const QString& subHeading);
    QWidget* NewPage(int index, const char* name, const QString& heading, const QString& subHeading,
                     QVBoxLayout*& column);
    QWidget* BuildStep0();
    QWidget* BuildStep1();
    QWidget* BuildStep2();
    QWidget* BuildNeedUpdate();
    // Steps 1 and 2, once: not needed for the first paint.
    void BuildLaterSteps();
    void PaintHostArrow(const QColor& colour);

    void FormCreate(const QString& instanceName);
    void FormActivate();
    void FormDestroy();
    void cbUseProxyClick();
    void btDetermineHostClick();
    void JvLinkLabel1LinkClick();

    void aLoginExecute();
    void aGuestLoginExecute();
    void aProxyShowHideExecute();
    void aExitExecute();
    void aBackExecute();
    void aNextExecute();
    void aCancelExecute();
    void aResolveIPExecute();
    void aToStep1Execute();
    void aToStep0Execute();

    void RunLogon(const QString& progress, uint8_t accountKind, const QString& success);
    void SetHeading(int page, const QString& heading, const QString& subHeading);
    void SetHostList(bool found, const QString& text);
    void SetBusy(bool busy);
    void SuspendActions();
    static void ProcessMessages();

    TUiContext& FContext;
    bool FFirstActivation = true;
    bool FFirstPaint = true;
    bool FLogonShowing = false;
    bool FTerminated = false;
    bool FActionsSuspended = false;
    bool FDestroying = false;
    bool FBusy = false;
    bool FQuitting = false;
    TOneInstance* FSingleInstance = nullptr;  // a child
    TSound* FExitSound = nullptr;
    // The window of the session: a top-level window of its own, made at each logon and
    // freeing itself when its close is over (freed here when the program ends first).
    QPointer<QWidget> FMainForm;
    TKepSubscription FWorkHold;
    TLogonIdentity FLastLogon;
    int FHostTag = 0;

    std::map<QString, QAction*> FActions;  // alLogon, by name
    // The controls by their design names (uFormLogon_ui.h, known to the wizard's files only).
    std::unique_ptr<TFormLogonUi> FUi;
    QList<QWidget*> FProxyControls;  // enabled only with "Use proxy"
    TLogonStyle* FStyle = nullptr;  // the designed colours, or the skin's when a skin is set
};

}  // namespace kep::ui
