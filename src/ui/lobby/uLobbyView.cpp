#include "ui/lobby/uLobbyView.h"

#include "engine/uKepClientEngine.h"
#include "ui/widgets/uReportList.h"
#include "ui/lobby/uRoomsModel.h"
#include "ui/uGuard.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace kep::ui {

TLobbyView::TLobbyView(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("tsLobby");
    setAccessibleName("Lobby");
    BuildList();
    BuildPopup();
    ApplySkinColors(SkinColors(FContext.Profile));
}

void TLobbyView::BuildList() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TRoomsModel(this);
    FList = new TReportList("lvRooms", "Rooms", this);
    FList->SetColumnsModel(FModel);
    FList->horizontalHeader()->setSectionsMovable(true);
    layout->addWidget(FList);

    connect(FList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { RequestJoin(); });
    connect(FList, &TReportList::EnterPressed, this, [this] {
        // The row the keyboard is on counts as chosen: focus alone does not select it.
        if (FList->SelectedRow() < 0 && FList->currentIndex().isValid())
            FList->selectRow(FList->currentIndex().row());
        if (FList->SelectedRow() >= 0) RequestJoin();
    });
}

void TLobbyView::BuildPopup() {
    FPopup = new QMenu(this);
    FPopup->setObjectName("pmRooms");
    FPopup->setAccessibleName("Room actions");
    FJoinItem = FPopup->addAction("Join to this room");
    FJoinItem->setObjectName("pmiJoin");
    FPopup->setDefaultAction(FJoinItem);
    FRefreshItem = FPopup->addAction("Refresh list");
    FRefreshItem->setObjectName("pmiRefreshRooms");
    connect(FJoinItem, &QAction::triggered, this, [this] { RequestJoin(); });
    connect(FRefreshItem, &QAction::triggered, this, [this] { RequestRoomsList(); });
    FList->SetPopup(FPopup, [this] { PrepareRoomsPopup(); });
}

void TLobbyView::PrepareRoomsPopup() {
    GuardQuiet([this] {
        const int row = FList->SelectedRow();
        bool enabled = false;
        if (row >= 0) {
            const TKepClientRoom* room = FContext.Engine.FindRoom(FModel->RoomIdAt(row));
            enabled = !(room && FContext.Engine.IsCurrentRoom(room->Id()));
        }
        FJoinItem->setEnabled(enabled);
    });
}

void TLobbyView::FillRoomsList() {
    Guard([this] {
        // The rebuild keeps the chosen room chosen when it is still listed.
        const int32_t selected = FModel->RoomIdAt(FList->SelectedRow());
        FModel->Fill(FContext.Engine);
        if (selected >= 0) FList->SelectRowWith(TRoomsModel::RoomIdRole, selected);
        if (CanTakeFocus()) FList->setFocus(Qt::OtherFocusReason);
    });
}

void TLobbyView::ClearRoomsList() { FModel->Clear(); }

void TLobbyView::RequestRoomsList() {
    Guard([this] { FContext.Engine.RequestRooms(); });
}

void TLobbyView::RequestJoin() {
    Guard([this] {
        if (CanTakeFocus()) FList->setFocus(Qt::OtherFocusReason);
        const int row = FList->SelectedRow();
        if (row < 0) return;
        FContext.Engine.JoinRoom(FModel->RoomIdAt(row));
    });
}

void TLobbyView::FocusRoomsList() {
    if (CanTakeFocus() && !FList->hasFocus()) FList->setFocus(Qt::OtherFocusReason);
}

bool TLobbyView::CanTakeFocus() const {
    return FList->isEnabled() && FList->isVisible() && FList->focusPolicy() != Qt::NoFocus;
}

QAbstractItemView* TLobbyView::RoomsList() const { return FList; }
QByteArray TLobbyView::SaveColumns() const { return FList->SaveColumns(); }
bool TLobbyView::RestoreColumns(const QByteArray& state) { return FList->RestoreColumns(state); }

void TLobbyView::ApplySkinColors(const TSkinColors& colors) {
    FList->ApplyColors(colors.Content, colors.Text, colors.Panel);
}

} // namespace kep::ui
