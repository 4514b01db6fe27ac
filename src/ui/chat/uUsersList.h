#pragma once
// The users area pUsers: the list lvUsers of the current room's users with points, Tokens
// and rank pictures, and its popup pmUsers.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QAbstractItemView>
#include <QByteArray>
#include <QWidget>

class QAction;
class QMenu;

namespace kep::ui {

class TFrameServices;
class TRankDelegate;
class TReportList;
class TUsersModel;

class TUsersList : public QWidget {
    Q_OBJECT

public:
    TUsersList(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

    // Brings lvUsers up to the current room: row by row while the room stays the same.
    void FillUsersList();
    void Clear();
    void Repaint();
    // UsersListFont of the settings store.
    void ApplyFont();
    QAbstractItemView* UsersView() const;  // lvUsers
    // "lvUsers.Columns" of the placement.
    QByteArray SaveColumns() const;
    bool RestoreColumns(const QByteArray& state);
    // The rank pictures changed (a skin was loaded).
    void RefreshPictures();
    void ApplySkinColors(const TSkinColors& colors);

    // pmUsers and its items; PrepareUsersPopup sets their enabling and captions as before
    // opening.
    QMenu* UsersPopup() const { return pmUsers; }
    void PrepareUsersPopup();
    QAction* PrivateMessageItem() const { return pmiPrivateMessage; }
    QAction* UserInfoItem() const { return pmiUserInfo; }
    QAction* IgnoreItem() const { return pmiIgnoreUser; }
    QAction* BuddyItem() const { return pmiBuddyUser; }
    TRankDelegate* RankDelegate() const { return FRankDelegate; }

private:
    void BuildList();
    void BuildPopup();
    QString SelectedName() const;
    // "/<command> <trimmed name>" through the chat language, then the focus to the input.
    void RunOnSelected(const char* command);

    TUiContext& FContext;
    TFrameServices& FFrame;
    TUsersModel* FModel = nullptr;
    TReportList* lvUsers = nullptr;
    TRankDelegate* FRankDelegate = nullptr;
    QMenu* pmUsers = nullptr;
    QAction* pmiPrivateMessage = nullptr;
    QAction* pmiUserInfo = nullptr;
    QAction* pmiIgnoreUser = nullptr;
    QAction* pmiBuddyUser = nullptr;
    int FIgnoreMode = 0;  // 0 add, 1 remove
    int FBuddyMode = 0;
};

}  // namespace kep::ui
