// Interim: an empty page until the view is built.
#include "ui/dialogs/uSettings.h"

namespace kep::ui {

TFormSettings::TFormSettings(TUiContext& context, QWidget* parent) : QDialog(parent), FContext(context) {
    setObjectName("FormSettings");
}

void TFormSettings::LoadFromProfile() {}
void TFormSettings::StoreToProfile() {}


} // namespace kep::ui
