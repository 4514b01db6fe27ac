// Interim: an empty page until the view is built.
#include "ui/chat/uUsersList.h"

namespace kep::ui {

TUsersList::TUsersList(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("pUsers");
}

void TUsersList::FillUsersList() {}
void TUsersList::Clear() {}
void TUsersList::Repaint() { update(); }
void TUsersList::ApplyFont() {}
QAbstractItemView* TUsersList::UsersView() const { return nullptr; }
QByteArray TUsersList::SaveColumns() const { return {}; }
bool TUsersList::RestoreColumns(const QByteArray&) { return false; }
void TUsersList::RefreshPictures() {}
void TUsersList::ApplySkinColors(const TSkinColors&) {}

} // namespace kep::ui
