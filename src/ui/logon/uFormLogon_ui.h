#pragma once
// The wizard's controls by their design names: what its layout builds and its own files
// reach through FUi. Included by src/ui/logon/uFormLogon*.cpp only.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace kep::ui {

class TActionButton;
class TLinkLabel;
class TUpdateAnimation;

struct TFormLogonUi {
    QStackedWidget* pcSteps = nullptr;
    QLabel* lHeading[4] = {};
    QLabel* lSubHeading[4] = {};

    QLabel* lStep0Info = nullptr;
    QGroupBox* gbProxy = nullptr;
    QCheckBox* cbUseProxy = nullptr;
    QLineEdit* eProxyserver = nullptr;
    QLineEdit* eProxyPort = nullptr;
    QLineEdit* eProxyUsername = nullptr;
    QLineEdit* eProxyPassword = nullptr;
    TActionButton* btStep0 = nullptr;
    TActionButton* btExit0 = nullptr;

    QComboBox* eHost = nullptr;
    QToolButton* btDetermineHost = nullptr;
    QComboBox* cbUserName = nullptr;
    QLineEdit* ePassword = nullptr;
    QCheckBox* cbRememberPassword = nullptr;
    TActionButton* btLogin = nullptr;
    TActionButton* btGuestLogin = nullptr;
    TActionButton* btExit1 = nullptr;
    TActionButton* btProxy = nullptr;

    QLabel* lStep2Info = nullptr;
    QLabel* lStep2ErrorInfo = nullptr;
    TActionButton* btBack = nullptr;
    TActionButton* btExit2 = nullptr;
    TActionButton* btNextCancel = nullptr;

    TLinkLabel* JvLinkLabel1 = nullptr;
    QLabel* lUpdTextEnd = nullptr;
    TUpdateAnimation* Panel1 = nullptr;
};

}  // namespace kep::ui
