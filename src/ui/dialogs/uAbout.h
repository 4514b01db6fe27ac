#pragma once
// The about box: version, the member's name or the guests' invitation, credits, the link
// to the service's web site, and the skin's logo.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QDialog>

namespace kep::ui {

class TFrameServices;

class TFormAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFormAbout(TUiContext& context, QWidget* parent = nullptr);

    void ShowGuestInfo();
    void ShowMemberInfo(const QString& name);

private:
    TUiContext& FContext;
};

} // namespace kep::ui
