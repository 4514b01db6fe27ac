#pragma once
// The lobby page tsLobby: the rooms list lvRooms with its popup pmRooms; joining a room
// goes through the engine, the room page comes with the engine's room event.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QAbstractItemView>
#include <QByteArray>
#include <QWidget>

class QAction;
class QMenu;

namespace kep::ui {

class TFrameServices;
class TReportList;
class TRoomsModel;

class TLobbyView : public QWidget {
    Q_OBJECT

public:
    TLobbyView(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

    void FillRoomsList();
    void ClearRoomsList();
    void RequestRoomsList();  // aRequestRoomsList
    void RequestJoin();  // aRequestJoin
    // After a room was left: the list takes the focus when it can and has not.
    void FocusRoomsList();
    QAbstractItemView* RoomsList() const;  // lvRooms
    // Widths and order of the columns, as the placement stores them ("lvRooms.Columns").
    QByteArray SaveColumns() const;
    bool RestoreColumns(const QByteArray& state);
    void ApplySkinColors(const TSkinColors& colors);

    // pmRooms and its items; PrepareRoomsPopup sets their enabling as before opening.
    QMenu* RoomsPopup() const { return pmRooms; }
    void PrepareRoomsPopup();
    QAction* JoinItem() const { return pmiJoin; }
    QAction* RefreshItem() const { return pmiRefreshRooms; }

private:
    void BuildList();
    void BuildPopup();
    bool CanTakeFocus() const;

    TUiContext& FContext;
    TFrameServices& FFrame;
    TRoomsModel* FModel = nullptr;
    TReportList* lvRooms = nullptr;
    QMenu* pmRooms = nullptr;
    QAction* pmiJoin = nullptr;
    QAction* pmiRefreshRooms = nullptr;
};

}  // namespace kep::ui
