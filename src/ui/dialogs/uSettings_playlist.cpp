// The "Sound" page's lists: the tracks of the music packs and the user's playlist.
#include "ui/dialogs/uSettings_sound.h"

#include "ui/dialogs/uSettings_trackcache.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kep::ui {

namespace {

// Fills a tree with music packs and their tracks from the shared track cache, and lets the user
// copy tracks into a numbered playlist, reorder it, delete from it or reset it. BuildTracks has to
// run before BuildPlaylist, which connects a button the former creates. Both lists keep the plain
// track name in this item role, and the text on screen is derived from it. TreeRules and
// PlaylistRules set which commands are enabled and follow each change of selection or content. The
// slots run inside Guard.
constexpr int kTrackRole = Qt::UserRole;  // the track's name in the packs
// Set on roots only. For a track the role holds an invalid QVariant, whose toBool() is false, so
// one test tells the two kinds of node apart.
constexpr int kIsPackRole = Qt::UserRole + 1;  // a pack's root node

// The accessible name prefers the hint, because most captions here are bare arrow glyphs; "clear
// list" has no hint and uses its caption. StrongFocus lets the button take focus by click as well
// as by Tab.
QToolButton* ListButton(const QString& name, const QString& caption, const QString& hint,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAccessibleName(hint.isEmpty() ? caption : hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The default action gives the button its text and enabled state, and a click triggers the action.
// Handlers are therefore connected to the action alone; connecting clicked as well would run them
// twice.
QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAccessibleName(action->text());
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The returned widget has no parent yet, so the caller must place it in a layout or give it one.
// The menu and the rescan action belong to the page itself.
QWidget* TSettingsSoundPage::BuildTracks() {
    auto* area = new QWidget;
    area->setObjectName("pAvailableTracks");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = Caption("Available tracks:", area);
    column->addWidget(caption);

    // Holds two pages in one place: the tree, and the "Scanning..." label that FillTrackTree shows
    // while it reads the packs.
    pTracks = new QStackedWidget(area);
    pTracks->setObjectName("pTracks");
    tvTracks = new QTreeWidget(pTracks);
    tvTracks->setObjectName("tvTracks");
    tvTracks->setAccessibleName("Available tracks:");
    tvTracks->setToolTip("double click on this items  for add to playlist");
    tvTracks->setHeaderHidden(true);
    tvTracks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTracks->setContextMenuPolicy(Qt::CustomContextMenu);
    tvTracks->setExpandsOnDoubleClick(true);
    pScanning = new QLabel("Scanning...", pTracks);
    pScanning->setObjectName("pScanning");
    static_cast<QLabel*>(pScanning)->setAlignment(Qt::AlignCenter);
    pScanning->setProperty("panel", true);
    pTracks->addWidget(tvTracks);
    pTracks->addWidget(pScanning);
    column->addWidget(pTracks, 1);
    caption->setBuddy(tvTracks);

    pmTracks = new QMenu(this);
    pmTracks->setObjectName("pmTracks");
    pmiAddToList = pmTracks->addAction("Add to playlist");
    pmiAddToList->setObjectName("pmiAddToList");
    aRefreshTracks = new QAction("Rescan", this);
    aRefreshTracks->setObjectName("aRefreshTracks");

    auto* row = new QHBoxLayout;
    btAddToPlaylist =
        ListButton("btAddToPlaylist", QString::fromUtf8("\u25B6"), "Add track to playlist", area);
    // Created here because it sits in the row under the tree, but it acts on the playlist:
    // BuildPlaylist connects it and PlaylistRules enables it.
    btRemoveFromPlaylist = ListButton("btRemoveFromPlaylist", QString::fromUtf8("\u25C0"),
                                      "Remove track from playlist", area);
    row->addWidget(btAddToPlaylist);
    row->addWidget(btRemoveFromPlaylist);
    row->addStretch(1);
    row->addWidget(ActionButton(aRefreshTracks, "btRefreshTracks", area));
    column->addLayout(row);

    // Clicking the item that is already current emits no currentItemChanged, so the click is
    // connected as well.
    connect(tvTracks, &QTreeWidget::itemClicked, this, [this] { Guard([this] { TreeRules(); }); });
    connect(tvTracks, &QTreeWidget::currentItemChanged, this,
            [this] { Guard([this] { TreeRules(); }); });
    connect(tvTracks, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        Guard([this, item] {
            // A double click on a pack opens or closes it, as set above. Returning here keeps that
            // gesture from also adding all of its tracks.
            if (!item || item->data(0, kIsPackRole).toBool()) return;
            tvTracks->setCurrentItem(item);
            AddSelectedToPlaylist();
        });
    });
    connect(tvTracks, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Guard([this, at] { ShowTracksMenu(at); }); });
    connect(pmiAddToList, &QAction::triggered, this,
            [this] { Guard([this] { AddSelectedToPlaylist(); }); });
    connect(btAddToPlaylist, &QToolButton::clicked, this,
            [this] { Guard([this] { AddSelectedToPlaylist(); }); });
    connect(aRefreshTracks, &QAction::triggered, this,
            [this] { Guard([this] { FillTrackTree(true); }); });
    return area;
}

QWidget* TSettingsSoundPage::BuildPlaylist() {
    auto* area = new QWidget;
    area->setObjectName("pYourPlaylist");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = Caption("Your playlist:", area);
    column->addWidget(caption);

    plUserTracks = new QListWidget(area);
    plUserTracks->setObjectName("plUserTracks");
    plUserTracks->setAccessibleName("Your playlist:");
    plUserTracks->setContextMenuPolicy(Qt::CustomContextMenu);
    plUserTracks->setSelectionMode(QAbstractItemView::SingleSelection);
    caption->setBuddy(plUserTracks);
    column->addWidget(plUserTracks, 1);

    aDeleteTrack = new QAction("Delete track from list", this);
    aDeleteTrack->setObjectName("aDeleteTrack");
    // The Delete key reaches DeleteTrack through eventFilter, since the action has no shortcut of
    // its own.
    plUserTracks->installEventFilter(this);
    aClearPlaylist = new QAction("Clear playlist", this);
    aClearPlaylist->setObjectName("aClearPlaylist");
    aDefaultPlaylist = new QAction("default", this);
    aDefaultPlaylist->setObjectName("aDefaultPlaylist");
    pmPlaylist = new QMenu(this);
    pmPlaylist->setObjectName("pmPlaylist");
    pmPlaylist->addAction(aDeleteTrack);
    pmPlaylist->addAction(aClearPlaylist);

    auto* row = new QHBoxLayout;
    btMoveTrackUp =
        ListButton("btMoveTrackUp", QString::fromUtf8("\u25B2"), "Move track up the list", area);
    btMoveTrackDown = ListButton("btMoveTrackDown", QString::fromUtf8("\u25BC"),
                                 "Move track down the list", area);
    auto* btClear = ListButton("btClearPlaylist", "clear list", QString(), area);
    row->addWidget(btMoveTrackUp);
    row->addWidget(btMoveTrackDown);
    row->addStretch(1);
    row->addWidget(ActionButton(aDefaultPlaylist, "btDefaultPlaylist", area));
    row->addWidget(btClear);
    column->addLayout(row);

    // Wraps a member function without parameters into a slot run under Guard. The inner lambda
    // takes no arguments, so it also fits signals that pass an item or a flag, which Qt then
    // drops. MoveTrack needs a direction and so gets its own lambdas.
    const auto guarded = [this](void (TSettingsSoundPage::*handler)()) {
        return [this, handler] { Guard([this, handler] { (this->*handler)(); }); };
    };
    connect(plUserTracks, &QListWidget::itemClicked, this,
            guarded(&TSettingsSoundPage::PlaylistRules));
    connect(plUserTracks, &QListWidget::itemSelectionChanged, this,
            guarded(&TSettingsSoundPage::PlaylistRules));
    connect(plUserTracks, &QListWidget::itemDoubleClicked, this,
            guarded(&TSettingsSoundPage::DeleteTrack));
    connect(plUserTracks, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Guard([this, at] { ShowPlaylistMenu(at); }); });
    connect(aDeleteTrack, &QAction::triggered, this, guarded(&TSettingsSoundPage::DeleteTrack));
    connect(btRemoveFromPlaylist, &QToolButton::clicked, this,
            guarded(&TSettingsSoundPage::DeleteTrack));
    connect(btMoveTrackUp, &QToolButton::clicked, this,
            [this] { Guard([this] { MoveTrack(-1); }); });
    connect(btMoveTrackDown, &QToolButton::clicked, this,
            [this] { Guard([this] { MoveTrack(1); }); });
    connect(aClearPlaylist, &QAction::triggered, this, guarded(&TSettingsSoundPage::ClearPlaylist));
    connect(btClear, &QToolButton::clicked, this, guarded(&TSettingsSoundPage::ClearPlaylist));
    // This button is not built on the action, because its caption differs. Following
    // enabledChanged keeps it in step with the state PlaylistRules gives the action.
    connect(aClearPlaylist, &QAction::enabledChanged, btClear, &QWidget::setEnabled);
    connect(aDefaultPlaylist, &QAction::triggered, this,
            guarded(&TSettingsSoundPage::DefaultPlaylist));
    return area;
}

// ---- the tree -------------------------------------------------------------------------

void TSettingsSoundPage::FillTrackTree(bool rescan) {
    // The cache outlives a single fill: without rescan, packs that were already scanned are shown
    // again without touching the disk.
    TTrackCache& cache = TrackCache();
    if (rescan) cache.Clear();
    if (!cache.TracksScanned) {
        // Set before processEvents below, which may run other handlers: a plain refill arriving
        // then finds the flag set and does not start a second scan.
        cache.TracksScanned = true;
        tvTracks->clear();
        pTracks->setCurrentWidget(pScanning);
        // The scan runs in this thread and no events are handled during it. Without this call the
        // "Scanning..." page would not be painted before the work starts.
        QApplication::processEvents();
        ScanMusicPacks(FProgramFolder + "music/", cache);
        pTracks->setCurrentWidget(tvTracks);
    }
    // Clears again even after a scan, because a nested call during processEvents may have added
    // rows; the tree is then built from the cache alone.
    tvTracks->clear();
    for (const tagFNode& node : cache.Nodes) {
        auto* root = new QTreeWidgetItem(tvTracks, {QString::fromStdString(node.Name)});
        root->setData(0, kIsPackRole, true);
        for (const std::string& track : node.Tracks) {
            auto* child = new QTreeWidgetItem(root, {QString::fromStdString(track)});
            child->setData(0, kTrackRole, QString::fromStdString(track));
        }
        root->setExpanded(true);
    }
    // Filling the tree does not by itself choose an item, so the command state is worked out
    // again; for an empty tree this disables adding.
    TreeRules();
}

// Words and enables the add command for the current item. A pack named "Rock" gives: Add all
// tracks from "Rock" to playlist. A track gives the wording for one track, and an empty tree
// disables both the menu entry and the button.
void TSettingsSoundPage::TreeRules() {
    const QTreeWidgetItem* item = tvTracks->currentItem();
    // No current item in a filled tree: the offer stays as it was.
    if (!item && tvTracks->topLevelItemCount() > 0) return;
    QString offer = "Add to playlist";
    bool enabled = true;
    if (item && item->data(0, kIsPackRole).toBool())
        offer = QString("Add all tracks from \"%1\" to playlist").arg(item->text(0));
    else if (item && item->data(0, kTrackRole).isValid())
        offer = QString("Add track \"%1\" to playlist").arg(item->text(0));
    else
        enabled = false;
    pmiAddToList->setText(offer);
    pmiAddToList->setEnabled(enabled);
    btAddToPlaylist->setEnabled(enabled);
}

void TSettingsSoundPage::ShowTracksMenu(const QPoint& at) {
    // Makes the item under the pointer current, so the menu's wording and its action refer to it.
    // Over empty space the current item stays.
    if (QTreeWidgetItem* item = tvTracks->itemAt(at)) tvTracks->setCurrentItem(item);
    TreeRules();
    // The position arrives in the viewport's coordinates, not the tree's, so it has to be mapped
    // from there. popup returns at once, and the choice comes later through pmiAddToList.
    pmTracks->popup(tvTracks->viewport()->mapToGlobal(at));
}

// Appends the current track, or all tracks of the current pack in tree order. Duplicates are not
// filtered: adding the same track twice gives two entries.
void TSettingsSoundPage::AddSelectedToPlaylist() {
    const QTreeWidgetItem* item = tvTracks->currentItem();
    if (!item) return;
    if (item->data(0, kIsPackRole).toBool()) {
        for (int i = 0; i < item->childCount(); ++i)
            AddToPlaylist(item->child(i)->data(0, kTrackRole).toString());
    } else if (item->data(0, kTrackRole).isValid()) {
        AddToPlaylist(item->data(0, kTrackRole).toString());
    }
    // Once after the whole batch is enough, as AddToPlaylist leaves the command state alone.
    PlaylistRules();
    // Gives focus back to the tree after a click on the button, so the keyboard can go on to the
    // next track.
    tvTracks->setFocus();
}

// ---- the playlist ---------------------------------------------------------------------

bool TSettingsSoundPage::eventFilter(QObject* watched, QEvent* event) {
    // Only the playlist's Delete key is handled. Returning true keeps the list from seeing it,
    // even when nothing was selected to delete; other events go on to the base class.
    if (watched == plUserTracks && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Guard([this] { DeleteTrack(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Callers run PlaylistRules themselves once they have finished adding.
void TSettingsSoundPage::AddToPlaylist(const QString& track) {
    auto* item = new QListWidgetItem(plUserTracks);
    item->setData(kTrackRole, track);
    // The constructor has already put the item in the list, so the count includes it: with two
    // entries present, the new one reads "3. name". The number is filled in first, so a "%1"
    // inside a track name is not taken for a place marker.
    item->setText(QString("%1. %2").arg(plUserTracks->count()).arg(track));
}

// Rebuilds each text from the stored name instead of editing the old text. After the second of
// three entries is deleted, "3. c" becomes "2. c". Needed after any removal or move.
void TSettingsSoundPage::Renumber() {
    for (int i = 0; i < plUserTracks->count(); ++i) {
        QListWidgetItem* item = plUserTracks->item(i);
        item->setText(QString("%1. %2").arg(i + 1).arg(item->data(kTrackRole).toString()));
    }
}

// Gives the names in playing order, without the numbers that are part of the shown text.
QStringList TSettingsSoundPage::PlaylistTracks() const {
    QStringList tracks;
    for (int i = 0; i < plUserTracks->count(); ++i)
        tracks << plUserTracks->item(i)->data(kTrackRole).toString();
    return tracks;
}

void TSettingsSoundPage::PlaylistRules() {
    const int count = plUserTracks->count();
    // A current row alone is not enough: the list can have a current item that is not selected,
    // and the commands should act only on a visible choice.
    const bool selected = count > 0 && plUserTracks->currentRow() >= 0 &&
                          plUserTracks->currentItem() && plUserTracks->currentItem()->isSelected();
    aClearPlaylist->setEnabled(count > 0);
    aDeleteTrack->setEnabled(selected);
    btRemoveFromPlaylist->setEnabled(selected);
    // Depends only on the count, not on the position: the up button stays enabled on the first
    // row, where MoveTrack simply does nothing.
    btMoveTrackUp->setEnabled(selected && count >= 2);
    btMoveTrackDown->setEnabled(selected && count >= 2);
}

void TSettingsSoundPage::ShowPlaylistMenu(const QPoint& at) {
    if (QListWidgetItem* item = plUserTracks->itemAt(at)) plUserTracks->setCurrentItem(item);
    PlaylistRules();
    pmPlaylist->popup(plUserTracks->viewport()->mapToGlobal(at));
}

void TSettingsSoundPage::DeleteTrack() {
    // Refreshes the action's state first, because the next line uses it as the test for a selected
    // entry. The key, the double click and the button all come through here, so none of them can
    // delete without a selection.
    PlaylistRules();
    if (!aDeleteTrack->isEnabled()) return;
    const int row = plUserTracks->currentRow();
    // takeItem hands the item over to the caller, so it has to be deleted here. The row is read
    // beforehand, as removing the item can move the current row.
    delete plUserTracks->takeItem(row);
    Renumber();
    // The entry that followed now has the same row and becomes the current one. Deleting row 1 of
    // three selects row 1 again; deleting row 2, the last, leaves a count of 2 and no selection,
    // so repeated deletes stop at the end.
    if (row < plUserTracks->count()) {
        plUserTracks->setCurrentRow(row);
    } else {
        plUserTracks->setCurrentRow(-1);
        plUserTracks->clearSelection();
    }
    plUserTracks->setFocus();
    PlaylistRules();
}

// delta is -1 for up and 1 for down.
void TSettingsSoundPage::MoveTrack(int delta) {
    const int row = plUserTracks->currentRow();
    const int target = row + delta;
    // The test on row is needed by itself: with no current row, -1 + 1 gives 0, which would pass
    // as a target. Moves past either end are ignored.
    if (row < 0 || target < 0 || target >= plUserTracks->count()) return;
    QListWidgetItem* item = plUserTracks->takeItem(row);
    // The target also holds after the removal. Moving row 1 down takes it out, the old row 2
    // slides to 1, and inserting at 2 puts the item right behind it.
    plUserTracks->insertItem(target, item);
    Renumber();
    // Taking the item out moved the current row elsewhere. Selecting the target again lets
    // repeated clicks carry the same track further.
    plUserTracks->setCurrentRow(target);
    PlaylistRules();
}

// Declining the question leaves the list untouched. Clearing deletes the items, and PlaylistRules
// then disables the commands that need an entry.
void TSettingsSoundPage::ClearPlaylist() {
    if (!FContext.Prompts.Confirm(window(), "Delete all tracks from playlist?")) return;
    plUserTracks->clear();
    PlaylistRules();
}

void TSettingsSoundPage::DefaultPlaylist() {
    if (!FContext.Prompts.Confirm(window(), "Restore playlist to an initial kind?")) return;
    plUserTracks->clear();
    // Takes each pack's tracks from the cache in the order the tree shows them, without scanning.
    // Packs of three and two tracks give entries 1 to 5; an empty cache leaves the playlist empty.
    for (const tagFNode& node : TrackCache().Nodes)
        for (const std::string& track : node.Tracks) AddToPlaylist(QString::fromStdString(track));
    PlaylistRules();
}

}  // namespace kep::ui
