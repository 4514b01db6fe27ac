#pragma once
// The settings dialog's "Sound" page: volumes and mutes previewed live through the sound
// manager (uSettings_sound.cpp), the tracks of the music packs and the user's playlist
// (uSettings_playlist.cpp). Included by the dialog's files only.
#include "storage/uUserProfile.h"
#include "ui/uUiContext.h"

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace kep::ui {

class TSettingsSoundPage : public QWidget {
    Q_OBJECT

public:
    // programFolder: where music/ is (ends with "/").
    TSettingsSoundPage(TUiContext& context, std::string programFolder);

    void Load(const TUserProfile& p);
    void Store(TUserProfile& p);
    // Whether what the page shows differs from what Load showed.
    bool Changed() const;

    // The tree of the music packs: from the program-wide cache, or read anew on rescan.
    void FillTrackTree(bool rescan);
    // The playlist box's track names, in order.
    QStringList PlaylistTracks() const;
    // Cancel: the store's volumes are heard again, and music only the preview started stops.
    void UndoPreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Everything the page stores, as its controls show it: Store and Changed read the same.
    struct TValues {
        int MusicVolume = 0, SoundVolume = 0;
        bool MuteMusic = false, MuteSound = false, MuteAll = false;
        std::vector<std::string> Playlist;
        friend bool operator==(const TValues&, const TValues&) = default;
    };
    TValues Values() const;

    QWidget* BuildVolumes();
    QWidget* BuildTracks();
    QWidget* BuildPlaylist();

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

    TUiContext& FContext;
    const std::string FProgramFolder;
    bool FPreviewStartedMusic = false;
    TValues FLoaded;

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
};

}  // namespace kep::ui
