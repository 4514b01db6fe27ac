#pragma once
// The users area pUsers: the list lvUsers of the current room's users with points, Tokens
// and rank pictures, and its popup pmUsers.
#include "ui/uColors.h"
#include "ui/uUiContext.h"
#include <QAbstractItemView>
#include <QByteArray>
#include <QWidget>

namespace kep::ui {

class TFrameServices;

class TUsersList : public QWidget {
    Q_OBJECT

public:
    TUsersList(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);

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

private:
    TUiContext& FContext;
    TFrameServices& FFrame;
};

} // namespace kep::ui
