#pragma once
// "Customization settings": fonts, colours, interface options, the skin, volumes with live
// preview and the playlist, one class per page (uSettings_fonts.h, uSettings_interface.h,
// uSettings_sound.h), each loading and storing its part. The store changes only on OK
// (StoreToProfile).
#include "storage/uProgramFolder.h"
#include "storage/uUserProfile.h"
#include "ui/uUiContext.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTabWidget;

namespace kep::ui {

class TSettingsFontsPage;
class TSettingsInterfacePage;
class TSettingsSoundPage;

enum class TSettingsPage { Fonts, Interface, Sound };

class TFormSettings : public QDialog {
    Q_OBJECT

public:
    // programFolder: where skins/ and music/ are (ends with "/").
    explicit TFormSettings(TUiContext& context, QWidget* parent = nullptr,
                           std::string programFolder = ProgramDataFolder());

    void LoadFromProfile();
    void StoreToProfile();

    // The skin list from skins/ of the program folder, "<default>" first.
    void FillSkins();
    // The tree of the music packs: from the program-wide cache, or read anew on rescan.
    void FillTrackTree(bool rescan);

    // The playlist box's track names, in order.
    QStringList PlaylistTracks() const;

    // Cancel (button or Esc): the previewed volumes are undone.
    void aCancelExecute();

    // After OK: whether the page showed something else than it was loaded with, so the
    // caller applies only what changed. False before OK and after Cancel.
    bool PageChanged(TSettingsPage page) const;

    // OK: which pages changed is taken while their controls are still there.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildButtons();

    TUiContext& FContext;
    const std::string FProgramFolder;

    QTabWidget* pcMain = nullptr;
    TSettingsFontsPage* tsFonts = nullptr;
    TSettingsInterfacePage* tsInterface = nullptr;
    TSettingsSoundPage* tsSounds = nullptr;
    QPushButton *btOK = nullptr, *btCancel = nullptr;
    bool FFontsChanged = false, FInterfaceChanged = false, FSoundChanged = false;
};

}  // namespace kep::ui
