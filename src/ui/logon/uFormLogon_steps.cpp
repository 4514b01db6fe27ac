// The wizard's steps: server retrieval, the logon sequence and its outcome, the hand-over
// to the main window, the update notice, and the fields it loads and saves.
#include "ui/logon/uFormLogon.h"
#include "ui/logon/uFormLogon_ui.h"

#include "engine/uKepClientEngine.h"
#include "engine/uTextWords.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/logon/uActionButton.h"
#include "ui/widgets/uLinkLabel.h"
#include "ui/look/uLogonStyle.h"
#include "ui/logon/uUpdateAnimation.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

namespace kep::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

// Loads the fields before step 0 runs, because the retrieval started there copies the proxy
// widgets into the engine's settings and would otherwise store whatever they held before.
void TFormLogon::ShowWizard() {
    FLogonShowing = true;
    LoadLoginFields();
    GoToStep0(true);
    // Comes after GoToStep0, since the retrieval writes the heading of page 1 itself and would
    // replace this text.
    if (!FContext.Engine.NeverLoggedOn() && !FContext.Engine.IsConnected()) {
        SetHeading(1, "Disconnected", QString());
        SetHeading(0, "Disconnected", QString());
    }
    show();
    raise();
    activateWindow();
}

void TFormLogon::GoToStep0(bool autoRun) {
    FUi->pcSteps->setCurrentIndex(stStep0);
    FUi->btStep0->Bind(Action("aToStep1"));
    FUi->lStep0Info->clear();
    ProcessMessages();
    if (autoRun) {
        FUi->btStep0->setEnabled(false);
        aToStep1Execute();
    } else {
        FUi->btStep0->setEnabled(!FActionsSuspended);
    }
}

void TFormLogon::aToStep1Execute() {
    ShowStep1();
    aResolveIPExecute();
    if (FHostTag == 1) {
        ShowStep1();
    } else if (FUi->pcSteps->currentIndex() != stNeedUpdate) {
        FUi->btStep0->Bind(Action("aToStep0"));
        FUi->btStep0->SetCaption("Retry");
        FUi->btStep0->setEnabled(!FActionsSuspended);
    }
}

void TFormLogon::aToStep0Execute() { GoToStep0(true); }

void TFormLogon::aProxyShowHideExecute() { GoToStep0(false); }

void TFormLogon::btDetermineHostClick() { Action("aToStep1")->trigger(); }

void TFormLogon::aResolveIPExecute() {
    SetBusy(true);
    SetHeading(1, "Finding Game Servers...", "(Please wait)");
    SetHostList(false, "Finding host adress..");
    SaveProxyFields();
    FHostTag = 0;
    FUi->lStep0Info->setText("Finding host address...");
    ProcessMessages();
    try {
        // A list without a single line names no server: that is a failure too.
        if (!FContext.Engine.DiscoverServer()) throw Exception("The server list is empty");
        SetHostList(true, "KEP Server 1");
        if (FContext.Engine.ClientVersion() > kOwnVersion + 1e-9) {
            ShowNeedUpdate();
        } else {
            FHostTag = 1;
            ShowStep1();
        }
        SetHeading(1, "Step 1", "Enter login information");
    } catch (const std::exception&) {
        FUi->lStep0Info->setText("Error retreiving KEP address! - Try clicking retry");
        SetHeading(1, "Unable to find game servers", "Click the black host arrow to retry");
        SetHostList(false, "Unable to locate a server");
    }
    SetBusy(false);
}

void TFormLogon::ShowStep1() {
    FUi->pcSteps->setCurrentIndex(stStep1);
    SetHeading(1, "Step 1", "Enter login information");
    ProcessMessages();
}

void TFormLogon::aLoginExecute() { RunLogon("Connecting...", kLogonMember, "Login successful!"); }

void TFormLogon::aGuestLoginExecute() {
    RunLogon("Connecting as guest...", kLogonGuest, "Guest Account login successful!");
}

void TFormLogon::RunLogon(const QString& progress, uint8_t accountKind, const QString& success) {
    ShowLogonProgress(progress);
    FBusy = true;
    FLastLogon = TLogonIdentity();
    const struct TIdle {
        bool& Busy;
        ~TIdle() { Busy = false; }
    } idle{FBusy};
    try {
        FContext.Engine.ConnectAndLogon(S(FUi->cbUserName->currentText()),
                                        S(FUi->ePassword->text()), accountKind,
                                        [](TKepClient*, int, int64_t) { ProcessMessages(); });
    } catch (const std::exception& e) {
        FUi->lStep2Info->setText("Could not connect to server");
        FUi->lStep2ErrorInfo->setText(QString::fromStdString(e.what()));
        GuardQuiet([this] { FContext.Engine.Disconnect(); });
        FUi->btNextCancel->Bind(Action("aNext"));
        FUi->btNextCancel->setEnabled(false);
        FUi->btBack->setEnabled(true);
        return;
    }
    FLastLogon = TLogonIdentity{true, TrimBlanks(S(FUi->cbUserName->currentText())),
                                S(FUi->ePassword->text()), accountKind};
    LogonDone(success, Q(FContext.Engine.StaffMessage()));
}

void TFormLogon::ShowLogonProgress(const QString& text) {
    FUi->btNextCancel->Bind(Action("aCancel"));
    FUi->btNextCancel->setEnabled(true);
    FUi->btBack->setEnabled(false);
    FUi->pcSteps->setCurrentIndex(stStep2);
    FUi->lStep2Info->setText(text);
    FUi->lStep2ErrorInfo->clear();
    ProcessMessages();
}

void TFormLogon::LogonDone(const QString& info, const QString& staffMessage) {
    FUi->btNextCancel->Bind(Action("aNext"));
    FUi->btNextCancel->setEnabled(true);
    FUi->pcSteps->setCurrentIndex(stStep2);
    FUi->lStep2Info->setText(info);
    if (!staffMessage.trimmed().isEmpty()) {
        FUi->lStep2Info->setText("Important KEP Staff Message:");
        FUi->lStep2ErrorInfo->setText(staffMessage);
        FUi->btBack->setEnabled(true);
        ProcessMessages();
        FUi->btNextCancel->setFocus();
        return;  // the user reads it and goes on with Next or Back
    }
    FUi->lStep2ErrorInfo->setText("Loading KEP client...");
    ProcessMessages();
    aNextExecute();
}

void TFormLogon::aNextExecute() {
    SaveLoginFields();
    SaveProxyFields();
    // The fields of a logon that worked are kept at once.
    GuardQuiet([this] {
        FContext.Profile.Save(kSettingsFileName, false);
        FContext.Engine.SaveProxySettings();
    });
    // Nothing of an earlier session comes along: its window, if still there, goes first.
    delete FMainForm.data();
    FMainForm = NewSessionWindow(FContext, *this);
    FLogonShowing = false;
    hide();
    FMainForm->show();
}

void TFormLogon::aBackExecute() {
    ShowStep1();
    // Back can also follow a successful logon, while a staff message is on show, so the live
    // connection is dropped before another attempt.
    FContext.Engine.Disconnect();
}

void TFormLogon::aCancelExecute() {
    FUi->btNextCancel->setEnabled(false);
    FContext.Engine.SetStopRequested(true);
}

void TFormLogon::aExitExecute() {
    GuardSound([] { ReinitSound(nullptr); });  // stops every sound
    GuardSound([this] { FExitSound = FContext.Sounds.PlaySound("bling1.mp3", skEffect); });
    FContext.Engine.SetStopRequested(true);
    FUi->btExit1->setEnabled(false);
    FUi->btExit2->setEnabled(false);
    close();
}

void TFormLogon::ShowNeedUpdate() {
    // Built when first needed: most starts never show it, and its pictures cost time
    // before the first paint.
    if (FUi->pcSteps->count() == stNeedUpdate) {
        FUi->pcSteps->addWidget(BuildNeedUpdate());
        FStyle->Apply(FUi->pcSteps);
    }
    FUi->lUpdTextEnd->setText("to download the latest version " +
                              QString::number(FContext.Engine.ClientVersion(), 'f', 1) + ".");
    FUi->pcSteps->setCurrentIndex(stNeedUpdate);
    SuspendActions();
    FUi->Panel1->Start();
}

void TFormLogon::JvLinkLabel1LinkClick() { FContext.Prompts.OpenUrl(FUi->JvLinkLabel1->Url()); }

void TFormLogon::SuspendActions() {
    FActionsSuspended = true;
    for (auto& [name, action] : FActions) action->setEnabled(false);
    for (auto* button : findChildren<TActionButton*>()) button->setEnabled(false);
    FUi->btDetermineHost->setEnabled(false);
}

void TFormLogon::SetBusy(bool busy) {
    // No second logon or retrieval may start inside the one that waits.
    FBusy = busy;
    const bool enabled = !busy && !FActionsSuspended;
    for (QWidget* w :
         {static_cast<QWidget*>(FUi->btLogin), static_cast<QWidget*>(FUi->btGuestLogin),
          static_cast<QWidget*>(FUi->btProxy), static_cast<QWidget*>(FUi->btDetermineHost)})
        w->setEnabled(enabled);
}

void TFormLogon::SetHeading(int page, const QString& heading, const QString& subHeading) {
    FUi->lHeading[page]->setText(heading);
    if (!subHeading.isNull()) {
        FUi->lSubHeading[page]->setText(subHeading);
    }
}

void TFormLogon::SetHostList(bool found, const QString& text) {
    FUi->eHost->clear();
    if (found) {
        // A drop-down list again
        FUi->eHost->setEditable(false);
        FUi->eHost->addItem(text);
        FUi->eHost->setCurrentIndex(0);
    } else {
        // a plain box showing the state
        FUi->eHost->setEditable(true);
        FUi->eHost->setEditText(text);
        FUi->eHost->lineEdit()->setReadOnly(true);
    }
    FUi->eHost->setEnabled(found);
}

void TFormLogon::LoadLoginFields() {
    const TUserProfile& p = FContext.Profile;
    FUi->cbUserName->clear();
    for (int i = 0; i < p.LoginNameCount(); ++i) FUi->cbUserName->addItem(Q(p.LoginName(i)));
    FUi->cbUserName->setCurrentText(Q(p.UserName));
    FUi->cbRememberPassword->setChecked(p.RememberPassword);
    FUi->ePassword->setText(p.RememberPassword ? Q(p.Password) : QString());

    const TKepProxySettings& proxy = FContext.Engine.ProxySettings();
    FUi->cbUseProxy->setChecked(proxy.UseProxy);
    FUi->eProxyserver->setText(Q(proxy.ProxyServer));
    FUi->eProxyPort->setText(QString::number(proxy.ProxyPort));
    FUi->eProxyUsername->setText(Q(proxy.ProxyUsername));
    FUi->eProxyPassword->setText(Q(proxy.ProxyPassword));
    cbUseProxyClick();
}

void TFormLogon::SaveLoginFields() {
    TUserProfile& p = FContext.Profile;
    p.SetUserName(S(FUi->cbUserName->currentText()));
    p.RememberPassword = FUi->cbRememberPassword->isChecked();
    p.Password = p.RememberPassword ? S(FUi->ePassword->text()) : std::string();
}

void TFormLogon::SaveProxyFields() {
    TKepProxySettings proxy = FContext.Engine.ProxySettings();
    proxy.UseProxy = FUi->cbUseProxy->isChecked();
    proxy.ProxyServer = S(FUi->eProxyserver->text());
    bool ok = false;
    const int port = FUi->eProxyPort->text().trimmed().toInt(&ok);
    proxy.ProxyPort = ok ? port : 0;
    proxy.ProxyUsername = S(FUi->eProxyUsername->text());
    proxy.ProxyPassword = S(FUi->eProxyPassword->text());
    FContext.Engine.SetProxySettings(proxy);
}

void TFormLogon::cbUseProxyClick() {
    const bool on = FUi->cbUseProxy->isChecked();
    for (QWidget* w : FProxyControls) w->setEnabled(on);
}

}  // namespace kep::ui
