#pragma once
// "Customization settings": fonts, colours, interface options, the skin, volumes with live
// preview and the playlist. The store changes only on OK (StoreToProfile).
#include "storage/uProgramFolder.h"
#include "storage/uUserProfile.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"

#include <QDialog>

#include <string>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace kep::ui {

class TColorSwatch;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildFontsPage();
    QWidget* BuildInterfacePage();
    QWidget* BuildSoundPage();
    QWidget* BuildVolumes();
    QWidget* BuildTracks();
    QWidget* BuildPlaylist();
    QWidget* BuildButtons();
    TColorSwatch* AddSwatch(const QString& name, const QString& caption);

    void ShowFont(QLineEdit* edit, const TFont& font);
    void ChooseFont(QLineEdit* edit, TFont& font);
    void SwatchClick(TColorSwatch* swatch);
    void ShowSwatchNote(TColorSwatch* swatch);

    void MusicRule();
    void EffectsRule();
    void MuteAllRule();
    // A change the player made to the music's volume or mutes: heard at once, so music
    // that was muted starts playing (and stops again on Cancel).
    void PreviewMusic();

    void TreeRules();
    void PlaylistRules();
    void AddSelectedToPlaylist();
    void AddToPlaylist(const QString& track);
    void Renumber();
    void DeleteTrack();
    void MoveTrack(int delta);
    void ClearPlaylist();
    void DefaultPlaylist();
    void ShowTracksMenu(const QPoint& at);
    void ShowPlaylistMenu(const QPoint& at);

    static const std::pair<TColorSwatch* TFormSettings::*, TColor TUserProfile::*> kSwatchColors[7];

    TUiContext& FContext;
    const std::string FProgramFolder;
    TFont FChatFont, FUsersListFont;

    QTabWidget* pcMain = nullptr;
    QWidget *tsFonts = nullptr, *tsInterface = nullptr, *tsSounds = nullptr;

    QLineEdit *eFontChat = nullptr, *eFontUserslist = nullptr;
    QPushButton *btFontChat = nullptr, *btFontUserslist = nullptr;
    TColorSwatch *tFontColorChat = nullptr, *tFontColorUserslist = nullptr;  // the fonts' colours
    TColorSwatch *tFontColorJoin = nullptr, *tFontColorServer = nullptr,
                 *tFontColorErrors = nullptr, *tFontColorTo = nullptr, *tFontColorFrom = nullptr,
                 *tFontColorAway = nullptr, *tFontColorMe = nullptr;
    QCheckBox* cbFontMeItalic = nullptr;

    QCheckBox *cbHideTaskbar = nullptr, *cbAlwaysOnTop = nullptr, *cbAutoheight = nullptr,
              *cbAutoJump = nullptr, *cbAutoReconnect = nullptr, *cbIncludeTimeBeforeName = nullptr,
              *cbShowConnectedTime = nullptr, *cbShowSendButton = nullptr, *cbKeepChatLogs = nullptr;
    QCheckBox *cbAttentionPrivate = nullptr, *cbAttentionName = nullptr, *cbAttentionPicture = nullptr,
              *cbAttentionVoting = nullptr;
    QComboBox* cbSkin = nullptr;

    QLabel *lMusic = nullptr, *lSfx = nullptr;
    QSlider *slMusic = nullptr, *slSfx = nullptr;
    QPushButton *btMuteMusic = nullptr, *btMuteSound = nullptr, *btMuteAll = nullptr;

    QStackedWidget* pTracks = nullptr;
    QWidget* pScanning = nullptr;
    QTreeWidget* tvTracks = nullptr;
    QToolButton *btAddToPlaylist = nullptr, *btRemoveFromPlaylist = nullptr;
    QMenu* pmTracks = nullptr;
    QAction* pmiAddToList = nullptr;
    QAction* aRefreshTracks = nullptr;

    QListWidget* plUserTracks = nullptr;
    QToolButton *btMoveTrackUp = nullptr, *btMoveTrackDown = nullptr;
    QMenu* pmPlaylist = nullptr;
    QAction *aDeleteTrack = nullptr, *aClearPlaylist = nullptr, *aDefaultPlaylist = nullptr;

    QPushButton *btOK = nullptr, *btCancel = nullptr;
    bool FPreviewStartedMusic = false;
};

} // namespace kep::ui
