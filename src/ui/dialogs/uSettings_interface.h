#pragma once
// The settings dialog's "Interface" page: the interface flags, the calls for attention and
// the skin list. Included by the dialog's files only.
#include "storage/uUserProfile.h"
#include "ui/uUiContext.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;

namespace kep::ui {

class TSettingsInterfacePage : public QWidget {
    Q_OBJECT

public:
    // programFolder: where skins/ is (ends with "/").
    TSettingsInterfacePage(TUiContext& context, std::string programFolder);

    void Load(const TUserProfile& p);
    void Store(TUserProfile& p);

    // The skin list from skins/ of the program folder, "<default>" first.
    void FillSkins();

private:
    TUiContext& FContext;
    const std::string FProgramFolder;

    QCheckBox *cbHideTaskbar = nullptr, *cbAlwaysOnTop = nullptr, *cbAutoheight = nullptr,
              *cbAutoJump = nullptr, *cbAutoReconnect = nullptr, *cbIncludeTimeBeforeName = nullptr,
              *cbShowConnectedTime = nullptr, *cbShowSendButton = nullptr,
              *cbKeepChatLogs = nullptr;
    QCheckBox *cbAttentionPrivate = nullptr, *cbAttentionName = nullptr,
              *cbAttentionPicture = nullptr, *cbAttentionVoting = nullptr;
    QComboBox* cbSkin = nullptr;
};

}  // namespace kep::ui
