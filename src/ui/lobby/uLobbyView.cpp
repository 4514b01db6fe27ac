// Interim: an empty page until the view is built.
#include "ui/lobby/uLobbyView.h"

namespace kep::ui {

TLobbyView::TLobbyView(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("tsLobby");
}

void TLobbyView::FillRoomsList() {}
void TLobbyView::ClearRoomsList() {}
void TLobbyView::RequestRoomsList() {}
void TLobbyView::RequestJoin() {}
void TLobbyView::FocusRoomsList() {}
QAbstractItemView* TLobbyView::RoomsList() const { return nullptr; }
QByteArray TLobbyView::SaveColumns() const { return {}; }
bool TLobbyView::RestoreColumns(const QByteArray&) { return false; }
void TLobbyView::ApplySkinColors(const TSkinColors&) {}

} // namespace kep::ui
