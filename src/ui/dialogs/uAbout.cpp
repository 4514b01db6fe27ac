// Interim: an empty page until the view is built.
#include "ui/dialogs/uAbout.h"

namespace kep::ui {

TFormAbout::TFormAbout(TUiContext& context, QWidget* parent) : QDialog(parent), FContext(context) {
    setObjectName("FormAbout");
}

void TFormAbout::ShowGuestInfo() {}
void TFormAbout::ShowMemberInfo(const QString&) {}


} // namespace kep::ui
