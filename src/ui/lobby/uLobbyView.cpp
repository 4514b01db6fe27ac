/*
 * Shows the lobby's rooms in a list and turns the user's actions into requests to the engine.
 * Double click, Enter and the popup's join item all end in RequestJoin, which reads the selected
 * row's room id from the model and passes it to the engine. The list does not change by itself:
 * FillRoomsList copies the engine's rooms into the model and ClearRoomsList empties it. Rows are
 * told apart by room id, because a row number means nothing after a refill.
 */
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
    // The order matters: BuildPopup attaches the menu to lvRooms and ApplySkinColors colours it,
    // so the list has to exist before both.
    BuildList();
    BuildPopup();
    ApplySkinColors(SkinColors(FContext.Profile));
}

void TLobbyView::BuildList() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TRoomsModel(this);
    lvRooms = new TReportList("lvRooms", "Rooms", this);
    lvRooms->SetColumnsModel(FModel);
    lvRooms->horizontalHeader()->setSectionsMovable(true);
    layout->addWidget(lvRooms);

    connect(lvRooms, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { RequestJoin(); });
    connect(lvRooms, &TReportList::EnterPressed, this, [this] {
        // The row the keyboard is on counts as chosen: focus alone does not select it.
        if (lvRooms->SelectedRow() < 0 && lvRooms->currentIndex().isValid())
            lvRooms->selectRow(lvRooms->currentIndex().row());
        // Enter on an empty list has no current row to select, so nothing is requested.
        if (lvRooms->SelectedRow() >= 0) RequestJoin();
    });
}

void TLobbyView::BuildPopup() {
    pmRooms = new QMenu(this);
    pmRooms->setObjectName("pmRooms");
    pmRooms->setAccessibleName("Room actions");
    pmiJoin = pmRooms->addAction("Join to this room");
    pmiJoin->setObjectName("pmiJoin");
    pmRooms->setDefaultAction(pmiJoin);
    pmiRefreshRooms = pmRooms->addAction("Refresh list");
    pmiRefreshRooms->setObjectName("pmiRefreshRooms");
    connect(pmiJoin, &QAction::triggered, this, [this] { RequestJoin(); });
    connect(pmiRefreshRooms, &QAction::triggered, this, [this] { RequestRoomsList(); });
    // The list gets the preparing step along with the menu, so the join item can be set for the
    // row selected at that moment.
    lvRooms->SetPopup(pmRooms, [this] { PrepareRoomsPopup(); });
}

// Join is disabled without a selected row and for the room the user is in already. A row whose
// room the engine no longer finds keeps it enabled.
void TLobbyView::PrepareRoomsPopup() {
    GuardQuiet([this] {
        const int row = lvRooms->SelectedRow();
        bool enabled = false;
        if (row >= 0) {
            const TKepClientRoom* room = FContext.Engine.FindRoom(FModel->RoomIdAt(row));
            enabled = !(room && FContext.Engine.IsCurrentRoom(room->Id()));
        }
        pmiJoin->setEnabled(enabled);
    });
}

void TLobbyView::FillRoomsList() {
    Guard([this] {
        // The rebuild keeps the chosen room chosen when it is still listed.
        const int32_t selected = FModel->RoomIdAt(lvRooms->SelectedRow());
        FModel->Fill(FContext.Engine);
        // Selects by id, since the refill may have moved the room: one chosen in row 2 may now be
        // in row 5. An id of -1 means nothing was selected before.
        if (selected >= 0) lvRooms->SelectRowWith(TRoomsModel::RoomIdRole, selected);
        if (CanTakeFocus()) lvRooms->setFocus(Qt::OtherFocusReason);
    });
}

void TLobbyView::ClearRoomsList() { FModel->Clear(); }

void TLobbyView::RequestRoomsList() {
    Guard([this] { FContext.Engine.RequestRooms(); });
}

void TLobbyView::RequestJoin() {
    Guard([this] {
        // The focus moves to the list even when no row is selected and no join follows.
        if (CanTakeFocus()) lvRooms->setFocus(Qt::OtherFocusReason);
        const int row = lvRooms->SelectedRow();
        if (row < 0) return;
        FContext.Engine.JoinRoom(FModel->RoomIdAt(row));
    });
}

void TLobbyView::FocusRoomsList() {
    // The hasFocus test avoids setting the focus again on a list that already has it.
    if (CanTakeFocus() && !lvRooms->hasFocus()) lvRooms->setFocus(Qt::OtherFocusReason);
}

// Asked before each setFocus here, so a hidden or disabled list, such as one on a page not shown,
// is not given the focus.
bool TLobbyView::CanTakeFocus() const {
    return lvRooms->isEnabled() && lvRooms->isVisible() && lvRooms->focusPolicy() != Qt::NoFocus;
}

QAbstractItemView* TLobbyView::RoomsList() const { return lvRooms; }
QByteArray TLobbyView::SaveColumns() const { return lvRooms->SaveColumns(); }
bool TLobbyView::RestoreColumns(const QByteArray& state) { return lvRooms->RestoreColumns(state); }

void TLobbyView::ApplySkinColors(const TSkinColors& colors) {
    lvRooms->ApplyColors(colors.Content, colors.Text, colors.Panel);
}

}  // namespace kep::ui
