#pragma once
// The about box: version, the member's name or the guests' invitation, credits, the link
// to the service's web site, and the skin's logo.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QDialog>

class QFrame;
class QLabel;

namespace kep::ui {

class TLinkLabel;
class TLogoView;

class TFormAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kVersion = "1.5";

    explicit TFormAbout(TUiContext& context, QWidget* parent = nullptr);

    void ShowGuestInfo();
    void ShowMemberInfo(const QString& name);

    // Enter and Esc both close the box with OK.
    void reject() override;

private:
    void FormCreate();
    void BuildPanel();
    void lWebSiteLinkClick();

    TUiContext& FContext;
    QFrame* Panel1 = nullptr;
    TLogoView* ProgramIcon = nullptr;
    QLabel* llVersion = nullptr;
    QLabel* lVersion = nullptr;
    QLabel* lGuestInfo = nullptr;
    QLabel* lMemberInfo = nullptr;
    QLabel* lCredits[3] = {};
    TLinkLabel* JvLinkLabel1 = nullptr;
};

}  // namespace kep::ui
