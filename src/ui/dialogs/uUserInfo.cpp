// Interim: an empty page until the view is built.
#include "ui/dialogs/uUserInfo.h"

namespace kep::ui {

TFormUserInfo::TFormUserInfo(TUiContext& context, QWidget* parent) : QDialog(parent), FContext(context) {
    setObjectName("FormUserInfo");
}

void TFormUserInfo::ShowProfile(std::span<const uint8_t>, bool) {}
void TFormUserInfo::ShowSubmitError(const std::string&) {}


} // namespace kep::ui
