// The "Interface" page: the interface flags and the skin list.
#include "ui/dialogs/uSettings_interface.h"

#include "engine/uKepChatLog.h"
#include "ui/dialogs/uSettings_trackcache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

namespace kep::ui {

// Builds the settings page with the interface flags and the skin list, and moves their values
// between the controls and a TUserProfile. The constructor creates the controls with no profile
// values in them, so Load has to run before the page shows anything meaningful. Load sets the
// boxes, rebuilds the skin list through FillSkins and then keeps a snapshot in FLoaded. Values is
// the one reader of the controls: Store copies its result into a profile, and Changed compares it
// with the snapshot.
TSettingsInterfacePage::TSettingsInterfacePage(TUiContext& context, std::string programFolder)
    : FContext(context), FProgramFolder(std::move(programFolder)) {
    QWidget* page = this;
    page->setObjectName("tsInterface");
    page->setAccessibleName("Interface");
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(12, 8, 12, 12);
    outer->setSpacing(10);

    auto* gbMisc = new QGroupBox(" Misc. ", page);
    gbMisc->setObjectName("gbMisc");
    gbMisc->setAccessibleName("Misc.");
    auto* misc = new QVBoxLayout(gbMisc);
    misc->setSpacing(7);
    // Each box gets gbMisc as its parent, which deletes it, so the pointers kept in the page's
    // fields do not own anything. The boxes appear in the order of the calls below.
    const auto check = [&](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, gbMisc);
        box->setObjectName(name);
        box->setAccessibleName(caption);
        misc->addWidget(box);
        return box;
    };
    cbHideTaskbar = check("cbHideTaskbar", "Hide taskbar when in full screen mode");
    cbAlwaysOnTop = check("cbAlwaysOnTop", "Always on top");
    cbAutoheight = check("cbAutoheight", "Auto height game area");
    cbAutoJump = check("cbAutoJump", "Auto jump to typing caption");
    cbIncludeTimeBeforeName = check("cbIncludeTimeBeforeName", "Include time before name");
    cbShowConnectedTime = check("cbShowConnectedTime", "Show connection time");
    cbShowSendButton = check("cbShowSendButton", "Show 'send' button");
    cbKeepChatLogs = check("cbKeepChatLogs", "Keep chat logs on disk");
    // The folder is only known at run time and may hold characters such as "&" or "<". Converting
    // the text to HTML escapes them, so the tooltip shows the path literally instead of reading
    // part of it as markup.
    cbKeepChatLogs->setToolTip(Qt::convertFromPlainText(
        "Every room's and private conversation's lines are appended to files in " +
        QString::fromStdString(TKepChatLog::DefaultFolder())));
    cbAutoReconnect = check("cbAutoReconnect", "Reconnect automatically");
    cbAutoReconnect->setToolTip(
        "When the connection is lost, log on again and go back to the room");
    outer->addWidget(gbMisc);

    // While the window is behind others or minimised: its taskbar hint and a notification.
    auto* gbAttention = new QGroupBox(" Call me back when the window is not active ", page);
    gbAttention->setObjectName("gbAttention");
    gbAttention->setAccessibleName("Call me back when the window is not active");
    auto* attention = new QGridLayout(gbAttention);
    attention->setHorizontalSpacing(16);
    attention->setVerticalSpacing(7);
    // Works like check above, but places the box in a grid cell: the four calls below fill two
    // rows of two columns.
    const auto call = [&](const QString& name, const QString& caption, int row, int column) {
        auto* box = new QCheckBox(caption, gbAttention);
        box->setObjectName(name);
        box->setAccessibleName(caption);
        attention->addWidget(box, row, column);
        return box;
    };
    cbAttentionPrivate = call("cbAttentionPrivate", "for a private message", 0, 0);
    cbAttentionName = call("cbAttentionName", "when my name is said", 0, 1);
    cbAttentionPicture = call("cbAttentionPicture", "for a new round's picture", 1, 0);
    cbAttentionVoting = call("cbAttentionVoting", "when the voting starts", 1, 1);
    outer->addWidget(gbAttention);

    auto* gbSkins = new QGroupBox(" Skins ", page);
    gbSkins->setObjectName("gbSkins");
    gbSkins->setAccessibleName("Skins");
    auto* skins = new QVBoxLayout(gbSkins);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Active skin:", gbSkins);
    label->setObjectName("lSkin");
    label->setTextFormat(Qt::PlainText);
    cbSkin = new QComboBox(gbSkins);
    cbSkin->setObjectName("cbSkin");
    cbSkin->setAccessibleName("Active skin:");
    cbSkin->setMinimumWidth(220);
    label->setBuddy(cbSkin);
    row->addWidget(label);
    // The stretch of 1 gives the spare width of the row to the combo box, while the label keeps
    // its own width.
    row->addWidget(cbSkin, 1);
    skins->addLayout(row);
    auto* hint = new QLabel("* you will need to restart KEP for full skin applying", gbSkins);
    hint->setObjectName("lSkinHint");
    hint->setTextFormat(Qt::PlainText);
    hint->setProperty("hint", true);
    skins->addWidget(hint);
    outer->addWidget(gbSkins);
    // Takes up the spare height, so the groups stay at the top when the dialog is taller than they
    // need.
    outer->addStretch(1);
}

void TSettingsInterfacePage::Load(const TUserProfile& p) {
    cbHideTaskbar->setChecked(p.HideTaskbar);
    cbAlwaysOnTop->setChecked(p.AlwaysOnTop);
    cbAutoheight->setChecked(p.AutoHeightGameArea);
    cbAutoJump->setChecked(p.AutoJumpCaret);
    cbIncludeTimeBeforeName->setChecked(p.IncludeTimeBeforeName);
    cbShowConnectedTime->setChecked(p.ShowConnectedTime);
    cbShowSendButton->setChecked(p.ShowSendButton);
    cbKeepChatLogs->setChecked(p.KeepChatLogs);
    cbAttentionPrivate->setChecked(p.AttentionPrivateMessage);
    cbAttentionName->setChecked(p.AttentionOwnName);
    cbAttentionPicture->setChecked(p.AttentionNewPicture);
    cbAttentionVoting->setChecked(p.AttentionVoting);
    cbAutoReconnect->setChecked(p.AutoReconnect);
    // The list is read again from disk on each Load, so skin files added or removed since the last
    // one are picked up.
    FillSkins();
    // Must come last: the snapshot is read back from the controls, so a box or the skin set after
    // it would count as a change by the user.
    FLoaded = Values();
}

// A flag added to the page needs a line here as well as in Load and Store. If it is missing here,
// Store writes the default false and Changed does not notice the box.
TSettingsInterfacePage::TValues TSettingsInterfacePage::Values() const {
    TValues v;
    v.HideTaskbar = cbHideTaskbar->isChecked();
    v.AlwaysOnTop = cbAlwaysOnTop->isChecked();
    v.AutoHeightGameArea = cbAutoheight->isChecked();
    v.AutoJumpCaret = cbAutoJump->isChecked();
    v.IncludeTimeBeforeName = cbIncludeTimeBeforeName->isChecked();
    v.ShowConnectedTime = cbShowConnectedTime->isChecked();
    v.ShowSendButton = cbShowSendButton->isChecked();
    v.KeepChatLogs = cbKeepChatLogs->isChecked();
    v.AttentionPrivateMessage = cbAttentionPrivate->isChecked();
    v.AttentionOwnName = cbAttentionName->isChecked();
    v.AttentionNewPicture = cbAttentionPicture->isChecked();
    v.AttentionVoting = cbAttentionVoting->isChecked();
    v.AutoReconnect = cbAutoReconnect->isChecked();
    // Row 0 is "<default>" and is stored as an empty name; an index of -1, for a list without
    // rows, gives the same. With rows "<default>", "blue" and "red", index 2 gives "red".
    v.Skin = cbSkin->currentIndex() > 0 ? cbSkin->currentText().toStdString() : std::string();
    return v;
}

// Overwrites every field the page covers, changed or not, and leaves the rest of p alone. FLoaded
// is not renewed here, so Changed still compares with the last Load afterwards.
void TSettingsInterfacePage::Store(TUserProfile& p) {
    const TValues v = Values();
    p.HideTaskbar = v.HideTaskbar;
    p.AlwaysOnTop = v.AlwaysOnTop;
    p.AutoHeightGameArea = v.AutoHeightGameArea;
    p.AutoJumpCaret = v.AutoJumpCaret;
    p.IncludeTimeBeforeName = v.IncludeTimeBeforeName;
    p.ShowConnectedTime = v.ShowConnectedTime;
    p.ShowSendButton = v.ShowSendButton;
    p.KeepChatLogs = v.KeepChatLogs;
    p.AttentionPrivateMessage = v.AttentionPrivateMessage;
    p.AttentionOwnName = v.AttentionOwnName;
    p.AttentionNewPicture = v.AttentionNewPicture;
    p.AttentionVoting = v.AttentionVoting;
    p.AutoReconnect = v.AutoReconnect;
    p.Skin = v.Skin;
}

// Compares values, not clicks: a box ticked and then unticked again counts as no change.
bool TSettingsInterfacePage::Changed() const { return Values() != FLoaded; }

void TSettingsInterfacePage::FillSkins() {
    // Drops the present choice too; the selection is worked out afresh below from the profile's
    // skin, so a choice not yet stored is lost when the list is refilled.
    cbSkin->clear();
    cbSkin->addItem("<default>");
    // Row 0 is both the fallback and the mark for "no match yet" that the loop tests. A stored
    // skin whose file is gone therefore ends up as "<default>".
    cbSkin->setCurrentIndex(0);
    const QString stored = QString::fromStdString(FContext.Profile.Skin);
    for (const std::string& file : FindDatFiles(FProgramFolder + "skins/")) {
        const QString name = QString::fromStdString(PackBaseName(file));
        cbSkin->addItem(name);
        // The first match wins, since the index then leaves 0 and later rows are not compared.
        // With "Blue" stored and files giving "red" and "blue", the second file matches despite
        // its case and row 2 is selected.
        if (cbSkin->currentIndex() == 0 && name.compare(stored, Qt::CaseInsensitive) == 0)
            cbSkin->setCurrentIndex(cbSkin->count() - 1);
    }
}

}  // namespace kep::ui
