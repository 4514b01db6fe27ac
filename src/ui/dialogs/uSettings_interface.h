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
    // Whether what the page shows differs from what Load showed.
    bool Changed() const;

    // The skin list from skins/ of the program folder, "<default>" first.
    void FillSkins();

private:
    // Everything the page stores, as its controls show it: Store and Changed read the same.
    struct TValues {
        bool HideTaskbar = false, AlwaysOnTop = false, AutoHeightGameArea = false,
             AutoJumpCaret = false, IncludeTimeBeforeName = false, ShowConnectedTime = false,
             ShowSendButton = false, KeepChatLogs = false, AttentionPrivateMessage = false,
             AttentionOwnName = false, AttentionNewPicture = false, AttentionVoting = false,
             AutoReconnect = false;
        std::string Skin;  // empty for "<default>"
        friend bool operator==(const TValues&, const TValues&) = default;
    };
    TValues Values() const;

    TUiContext& FContext;
    const std::string FProgramFolder;

    QCheckBox *cbHideTaskbar = nullptr, *cbAlwaysOnTop = nullptr, *cbAutoheight = nullptr,
              *cbAutoJump = nullptr, *cbAutoReconnect = nullptr, *cbIncludeTimeBeforeName = nullptr,
              *cbShowConnectedTime = nullptr, *cbShowSendButton = nullptr,
              *cbKeepChatLogs = nullptr;
    QCheckBox *cbAttentionPrivate = nullptr, *cbAttentionName = nullptr,
              *cbAttentionPicture = nullptr, *cbAttentionVoting = nullptr;
    QComboBox* cbSkin = nullptr;
    TValues FLoaded;
};

}  // namespace kep::ui
