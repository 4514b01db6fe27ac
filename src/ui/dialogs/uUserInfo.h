#pragma once
// A user's profile from a whois reply; the own profile is edited here, submitted with the
// current password and followed by the photo upload.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QDialog>

#include <cstdint>
#include <span>
#include <string>

namespace kep::ui {

class TFrameServices;

class TFormUserInfo : public QDialog {
    Q_OBJECT

public:
    explicit TFormUserInfo(TUiContext& context, QWidget* parent = nullptr);

    // record: the 602-byte profile record of the whois reply.
    void ShowProfile(std::span<const uint8_t> record, bool editable);
    // An error line from the server while the dialog is open.
    void ShowSubmitError(const std::string& text);

private:
    TUiContext& FContext;
};

} // namespace kep::ui
