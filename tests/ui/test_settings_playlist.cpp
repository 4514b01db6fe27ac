// The settings dialog's music lists: the track tree read once per program run, and the
// playlist editor with its menus, buttons and confirmations.
#include "SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace kep::test {
namespace {

using TAnswer = ui::TPrompts::TAnswer;

// The helpers reach each widget by its object name, so renaming one in the dialog breaks these
// tests at run time, not at compile time.
class SettingsPlaylist : public SettingsFixture {
protected:
    // The names come in display order, so comparing the list with an expected one checks the order
    // of the packs as well as their presence.
    static QStringList Roots(QWidget& form) {
        QStringList names;
        auto* tree = Find<QTreeWidget>(form, "tvTracks");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) names << tree->topLevelItem(i)->text(0);
        return names;
    }
    // A track of -1 selects the pack itself. The indexes are not checked: topLevelItem returns
    // null for a pack that is not there, so the page must have been shown, and the packs read,
    // before this is called with a track.
    static void Select(QWidget& form, int pack, int track = -1) {
        auto* tree = Find<QTreeWidget>(form, "tvTracks");
        QTreeWidgetItem* item = tree->topLevelItem(pack);
        if (track >= 0) item = item->child(track);
        tree->setCurrentItem(item);
    }
    static void SelectRow(QWidget& form, int row) {
        Find<QListWidget>(form, "plUserTracks")->setCurrentRow(row);
    }
};

// The tree is filled when the page first shows and is then kept outside the dialog, which is why a
// second dialog starts with the first one's result.
TEST_F(SettingsPlaylist, TheSoundPageScansThePacksOnceAndRescanReadsThemAgain) {
    MusicPack("first.dat", {"a.ogg", "b.mod"});
    // This pack lies two folders down, yet it must appear as a root under its bare file name,
    // without folder or extension.
    MusicPack("deep/more/second.dat", {"c.ogg"});
    {
        // The block destroys this dialog before the next one opens, so anything the second shows
        // without a scan cannot come from a form still alive.
        auto form = Open();
        EXPECT_TRUE(Roots(*form).isEmpty()) << "nothing is read before the page shows";
        ShowSoundPage(*form);
        EXPECT_EQ(Roots(*form), (QStringList{"first", "second"}));
        auto* tree = Find<QTreeWidget>(*form, "tvTracks");
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "b.mod");
        EXPECT_EQ(Find<QStackedWidget>(*form, "pTracks")->currentWidget(), tree);
        // The tester checks the model's consistency as soon as it is built. It is declared after
        // the form and so destroyed before it, while the model still exists.
        QAbstractItemModelTester tester(tree->model());
    }
    // Written after the first scan, so its absence below proves that the old result is reused, and
    // its presence after the trigger proves a fresh read.
    MusicPack("third.dat", {"d.ogg"});
    auto form = Open();
    ShowSoundPage(*form);
    EXPECT_EQ(Roots(*form), (QStringList{"first", "second"})) << "the cache of the first opening";
    Find<QAction>(*form, "aRefreshTracks")->trigger();
    // By name alone "second" would come before "third". It comes last because the packs of a
    // folder are listed before those of its subfolders.
    EXPECT_EQ(Roots(*form), (QStringList{"first", "third", "second"}));
    EXPECT_EQ(Find<QToolButton>(*form, "btRefreshTracks")->text(), "Rescan");
}

TEST_F(SettingsPlaylist, AnUnreadablePackEndsTheScanKeepingWhatWasFound) {
    MusicPack("a.dat", {"one.ogg"});
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the scan reads it.
    std::ofstream(program / "music" / "b.dat") << "not a pack";
    MusicPack("c.dat", {"three.ogg"});
    auto form = Open();
    ShowSoundPage(*form);
    // The bad pack keeps its root, without children, and "c" is missing although it is readable:
    // the scan stops at the failure and does not skip over it.
    EXPECT_EQ(Roots(*form), (QStringList{"a", "b"}));
    EXPECT_EQ(Find<QTreeWidget>(*form, "tvTracks")->topLevelItem(1)->childCount(), 0);
    EXPECT_TRUE(prompts.Asked.empty()) << "silently";
}

TEST_F(SettingsPlaylist, TheTreeMenuNamesWhatItAdds) {
    MusicPack("Chill.dat", {"calm.ogg", "slow.ogg"});
    auto form = Open();
    ShowSoundPage(*form);
    // One action serves all selections and has its text rewritten, so the pointer fetched here
    // stays good for the checks that follow.
    auto* item = Find<QAction>(*form, "pmiAddToList");
    auto* add = Find<QToolButton>(*form, "btAddToPlaylist");
    EXPECT_EQ(item->text(), "Add to playlist");
    EXPECT_EQ(Find<QTreeWidget>(*form, "tvTracks")->toolTip(),
              "double click on this items  for add to playlist");

    Select(*form, 0);
    EXPECT_EQ(item->text(), "Add all tracks from \"Chill\" to playlist");
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(add->isEnabled());
    // Track indexes start at zero, so 1 is the second track, "slow.ogg". Triggering the action
    // must then add that one alone and not the whole pack.
    Select(*form, 0, 1);
    EXPECT_EQ(item->text(), "Add track \"slow.ogg\" to playlist");
    item->trigger();
    EXPECT_EQ(form->PlaylistTracks(), QStringList{"slow.ogg"});
}

TEST_F(SettingsPlaylist, AddingAPackTwiceAppendsItsTracksAgain) {
    MusicPack("p.dat", {"x.ogg", "y.ogg"});
    // The list already holds a track of the pack, so the result also shows that adding does not
    // skip duplicates.
    profile->Playlist = {"x.ogg"};
    auto form = Open();
    ShowSoundPage(*form);
    Select(*form, 0);
    QTest::mouseClick(Find<QToolButton>(*form, "btAddToPlaylist"), Qt::LeftButton);
    Find<QAction>(*form, "pmiAddToList")->trigger();
    // One track from the profile plus two for each add gives five. The button and the menu action
    // must do the same work.
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"x.ogg", "x.ogg", "y.ogg", "x.ogg", "y.ogg"}));
    // Rows are numbered from one for display only: row 4 reads "5. y.ogg", while PlaylistTracks
    // returns the bare name.
    EXPECT_EQ(Find<QListWidget>(*form, "plUserTracks")->item(4)->text(), "5. y.ogg");
    // A double click on a track adds it; on a pack it does not.
    auto* tree = Find<QTreeWidget>(*form, "tvTracks");
    // The signal is emitted directly, so the test needs no mouse positions inside the tree.
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(1), 0);
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    // Five tracks before and one from the double-clicked track. Had the pack been added too, there
    // would be eight.
    EXPECT_EQ(form->PlaylistTracks().size(), 6);
}

TEST_F(SettingsPlaylist, DeletingKeepsThePositionAndTheLastLeavesNoSelection) {
    profile->Playlist = {"a", "b", "c"};
    auto form = Open();
    // The form is shown because the Delete key is later sent to the list after setFocus, and a
    // hidden widget does not hold the focus.
    form->show();
    auto* list = Find<QListWidget>(*form, "plUserTracks");
    auto* remove = Find<QToolButton>(*form, "btRemoveFromPlaylist");
    auto* del = Find<QAction>(*form, "aDeleteTrack");
    EXPECT_FALSE(del->isEnabled()) << "nothing selected";

    // Deleting row 0 of a, b, c leaves the current row at 0, which now holds "b". The numbers must
    // be renewed as well, so "2. b" becomes "1. b".
    SelectRow(*form, 0);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"b", "c"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(0)->text(), "1. b");

    // Here the deleted row is the last one, so no row takes its place. The selection is dropped
    // instead of moving up to "b", and a repeated Delete cannot eat the list from its end.
    SelectRow(*form, 1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(form->PlaylistTracks(), QStringList{"b"});
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(form->PlaylistTracks(), QStringList{"b"}) << "no selection, nothing deleted";
}

TEST_F(SettingsPlaylist, MovingSwapsWithTheNeighbourAndStopsAtTheEnds) {
    profile->Playlist = {"a", "b", "c"};
    auto form = Open();
    auto* up = Find<QToolButton>(*form, "btMoveTrackUp");
    auto* down = Find<QToolButton>(*form, "btMoveTrackDown");
    SelectRow(*form, 1);
    EXPECT_TRUE(up->isEnabled());
    // The selection follows the moved track: "a" goes from row 0 to row 1 and "b" stays selected
    // at row 0. The second click therefore finds the track at the top and changes nothing.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"b", "a", "c"}));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(Find<QListWidget>(*form, "plUserTracks")->currentRow(), 0);
    SelectRow(*form, 2);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"b", "a", "c"}));
    SelectRow(*form, 0);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"a", "b", "c"}));

    // A dialog reads the playlist when it opens, so only the new one sees this single track. With
    // no neighbour to swap with it cannot move, but it can still be deleted.
    profile->Playlist = {"only"};
    auto single = Open();
    SelectRow(*single, 0);
    EXPECT_FALSE(Find<QToolButton>(*single, "btMoveTrackUp")->isEnabled());
    EXPECT_TRUE(Find<QAction>(*single, "aDeleteTrack")->isEnabled());
}

TEST_F(SettingsPlaylist, ClearAndDefaultAskFirst) {
    MusicPack("one.dat", {"1.ogg", "2.ogg"});
    MusicPack("two.dat", {"3.ogg"});
    profile->Playlist = {"x", "y"};
    auto form = Open();
    ShowSoundPage(*form);
    auto* clear = Find<QAction>(*form, "aClearPlaylist");
    EXPECT_TRUE(clear->isEnabled());

    // The answers are queued in the order of the questions. This No goes to the button and the Yes
    // below to the menu action, which must share one confirmation.
    prompts.Answers = {TAnswer::No};
    QTest::mouseClick(Find<QToolButton>(*form, "btClearPlaylist"), Qt::LeftButton);
    EXPECT_EQ(form->PlaylistTracks().size(), 2);
    prompts.Answers = {TAnswer::Yes};
    clear->trigger();
    EXPECT_TRUE(form->PlaylistTracks().isEmpty());
    EXPECT_FALSE(clear->isEnabled());

    // The first trigger takes the No and leaves the list empty. The second takes the Yes and fills
    // it with the tracks of every pack, in tree order.
    prompts.Answers = {TAnswer::No, TAnswer::Yes};
    Find<QAction>(*form, "aDefaultPlaylist")->trigger();
    EXPECT_TRUE(form->PlaylistTracks().isEmpty());
    Find<QAction>(*form, "aDefaultPlaylist")->trigger();
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"1.ogg", "2.ogg", "3.ogg"}));
    // Two questions from clearing and two from restoring. Restoring asks even though the playlist
    // is empty by then.
    EXPECT_EQ(prompts.Texts("confirm"),
              (QStringList{"Delete all tracks from playlist?", "Delete all tracks from playlist?",
                           "Restore playlist to an initial kind?",
                           "Restore playlist to an initial kind?"}));
}

TEST_F(SettingsPlaylist, PicturesOfEveryPage) {
    MusicPack("Lounge.dat", {"morning.ogg", "evening.ogg", "night.mod"});
    MusicPack("Arcade.dat", {"level1.xm", "boss.it"});
    SkinFile("Dusk.dat");
    profile->Playlist = {"morning.ogg", "boss.it", "night.mod"};
    // Each colour gets a different value, so a mix-up between two of them can be seen in the
    // pictures.
    profile->JoinLeaveColor = 0x008000;
    profile->ServerColor = 0x800000;
    profile->ErrorsColor = 0x0000ff;
    profile->PrivateToColor = 0x808000;
    profile->PrivateFromColor = 0x800080;
    profile->AwayColor = 0x808080;
    profile->MeColor = 0x0080ff;
    auto form = Open();
    form->show();
    auto* tabs = Find<QTabWidget>(*form, "pcMain");
    const char* names[] = {"settings_fonts", "settings_interface", "settings_sound"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        // Only the sound page has the list. The middle row has a neighbour on both sides, so a
        // move is possible in either direction.
        if (i == 2) SelectRow(*form, 1);
        // Pending layout and paint events are handled first, or the picture could show the page
        // before it.
        QApplication::processEvents();
        Shot(*form, names[i]);
    }
    // The file name is joined without a separator, so the directory text must end with one. Only
    // the last picture is checked.
    EXPECT_TRUE(QFile::exists(QString(ZUMVO_SHOTS_DIR) + "settings_sound.png"));
}

}  // namespace
}  // namespace kep::test
