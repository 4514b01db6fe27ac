/*
 * Shows the users of the current room in a list and offers actions on the selected one through a
 * popup. FillUsersList has the model follow the engine's room, while Repaint, ApplyFont and
 * ApplySkinColors redo the look of the rows already there. The popup's items find their user by
 * the selected row and pass the name to the engine or the frame. PrepareUsersPopup has to run
 * before an item is triggered, because it sets the enabling and the two modes that choose between
 * the adding and the removing command.
 */
#include "ui/chat/uUsersList.h"

#include "engine/uKepClientEngine.h"
#include "ui/chat/uRankDelegate.h"
#include "ui/chat/uUsersModel.h"
#include "ui/widgets/uReportList.h"
#include "ui/look/uLook.h"
#include "ui/look/uSkinParts.h"
#include "ui/uFrameServices.h"
#include "ui/uGuard.h"
#include "ui/widgets/uFonts.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace kep::ui {

TUsersList::TUsersList(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("pUsers");
    setAccessibleName("Users");
    setMinimumWidth(64);
    setAutoFillBackground(true);
    // The order counts: BuildPopup attaches the menu to the list, RefreshPictures needs the
    // delegate made with the list, and ApplyFont reads the picture heights to set the row height.
    BuildList();
    BuildPopup();
    RefreshPictures();
    ApplySkinColors(SkinColors(FContext.Profile));
    ApplyFont();
}

void TUsersList::BuildList() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TUsersModel(this);
    lvUsers = new TReportList("lvUsers", "Users in the room", this);
    // The chat panel may be made as low as its input row (the picture can claim the rest).
    lvUsers->setMinimumHeight(1);
    lvUsers->horizontalHeader()->setSectionsClickable(false);
    lvUsers->SetColumnsModel(FModel);
    FRankDelegate = new TRankDelegate(TUsersModel::colRank, this);
    lvUsers->setItemDelegate(FRankDelegate);
    layout->addWidget(lvUsers);

    connect(lvUsers, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        // A double click opens no popup, so the enabling may still be that of an earlier row.
        // After this call a row without a user leaves the item disabled and the click does
        // nothing.
        PrepareUsersPopup();
        if (pmiPrivateMessage->isEnabled()) pmiPrivateMessage->trigger();
    });
}

void TUsersList::BuildPopup() {
    pmUsers = new QMenu(this);
    pmUsers->setObjectName("pmUsers");
    pmUsers->setAccessibleName("User actions");
    pmiPrivateMessage = pmUsers->addAction("Private message");
    pmiPrivateMessage->setObjectName("pmiPrivateMessage");
    pmUsers->setDefaultAction(pmiPrivateMessage);
    pmiUserInfo = pmUsers->addAction("User info");
    pmiUserInfo->setObjectName("pmiUserInfo");
    pmiIgnoreUser = pmUsers->addAction("Ignore user");
    pmiIgnoreUser->setObjectName("pmiIgnoreUser");
    pmiBuddyUser = pmUsers->addAction("Add to buddys");
    pmiBuddyUser->setObjectName("pmiBuddyUser");
    // Disabled until PrepareUsersPopup finds a user in the selected row.
    for (QAction* item : pmUsers->actions()) item->setEnabled(false);

    connect(pmiPrivateMessage, &QAction::triggered, this, [this] {
        const QString name = SelectedName();
        if (!name.isEmpty()) FFrame.PrefillChatCommand("msg " + name);
    });
    connect(pmiUserInfo, &QAction::triggered, this, [this] {
        const QString name = SelectedName();
        if (name.isEmpty()) return;
        Guard([&] { FContext.Engine.RequestWhois(name.toStdString()); });
        FFrame.FocusChatInput(false);
    });
    connect(pmiIgnoreUser, &QAction::triggered, this,
            [this] { RunOnSelected(FIgnoreMode == 0 ? "/ignore " : "/ignoreoff "); });
    connect(pmiBuddyUser, &QAction::triggered, this,
            [this] { RunOnSelected(FBuddyMode == 0 ? "/buddy " : "/buddyoff "); });

    lvUsers->SetPopup(pmUsers, [this] { PrepareUsersPopup(); });
}

QString TUsersList::SelectedName() const {
    const int row = lvUsers->SelectedRow();
    // No selected row, or a row with user id 0, gives an empty name, which the callers take as
    // nobody to act on.
    return row >= 0 && FModel->UserIdAt(row) != 0 ? FModel->NameAt(row) : QString();
}

void TUsersList::RunOnSelected(const char* command) {
    const QString name = SelectedName();
    if (name.isEmpty()) return;
    Guard([&] {
        // With "/ignore " and the name " Bob " the engine is given "/ignore Bob", as if typed in
        // the current room.
        FContext.Engine.ParseChatLine(command + name.trimmed().toStdString(),
                                      FContext.Engine.CurrentRoomId());
    });
    FFrame.FocusChatInput(false);
}

void TUsersList::PrepareUsersPopup() {
    GuardQuiet([this] {
        const int row = lvUsers->SelectedRow();
        const bool enabled = row >= 0 && FModel->UserIdAt(row) != 0;
        for (QAction* item : pmUsers->actions()) item->setEnabled(enabled);
        if (!enabled) return;  // the captions stay as they were
        const QString name = FModel->NameAt(row);
        const std::string key = name.toStdString();
        // Asked afresh at each opening, since the user may have been ignored or taken off the list
        // by a typed command meanwhile.
        FIgnoreMode = FContext.Engine.IsIgnored(key) ? 1 : 0;
        pmiIgnoreUser->setText(FIgnoreMode == 0 ? "Ignore user '" + name + "'"
                                                : "Ignore off user '" + name + "'");
        FBuddyMode = FContext.Engine.IsBuddy(key) ? 1 : 0;
        pmiBuddyUser->setText(FBuddyMode == 0 ? QString("Add '%1' to buddys").arg(name)
                                              : QString("Remove buddy '%1'").arg(name));
    });
}

void TUsersList::FillUsersList() {
    Guard([this] {
        // The chosen user stays chosen across rebuilds while still in the room.
        // Rows changed one by one keep the selection by themselves; a fill does not.
        const int32_t selected = FModel->UserIdAt(lvUsers->SelectedRow());
        FModel->Update(FContext.Engine, FContext.Profile);
        // UserIdAt gives 0 for a row outside the list, so having had no selection ends here.
        // Otherwise the row is looked up by user id only when the selection no longer stands on
        // that user, as row numbers mean nothing after a fill.
        if (selected != 0 && FModel->UserIdAt(lvUsers->SelectedRow()) != selected)
            lvUsers->SelectRowWith(TUsersModel::UserIdRole, selected);
    });
}

void TUsersList::Clear() { FModel->Clear(); }

void TUsersList::Repaint() {
    Guard([this] { FModel->Restyle(FContext.Engine, FContext.Profile); });
    lvUsers->viewport()->update();
}

void TUsersList::ApplyFont() {
    Guard([this] {
        FModel->Restyle(FContext.Engine, FContext.Profile);
        // Rows tall enough for the users-list font and the rank pictures.
        QFont font = PlainQFont(FContext.Profile.UsersListFont);
        // The model draws the own name with the opposite boldness to the rest, so one of the two
        // fonts is bold whatever the setting. Measuring with bold leaves room for it.
        font.setBold(true);
        lvUsers->FitRowHeight(font);
        int pictures = 0;
        // A rank without a picture counts as height 0.
        for (int i = 0; i < TLook::kRankCount; ++i)
            pictures = std::max(
                pictures, FRankDelegate->PictureFor(i).deviceIndependentSize().toSize().height());
        // The pictures can raise the height the font gave, not lower it: a 16 high picture needs
        // 20, so rows of 18 grow to 20 and rows of 24 stay. The 4 is the same margin the
        // delegate's sizeHint adds.
        if (pictures + 4 > lvUsers->verticalHeader()->defaultSectionSize()) {
            lvUsers->verticalHeader()->setDefaultSectionSize(pictures + 4);
            lvUsers->verticalHeader()->setMinimumSectionSize(pictures + 4);
        }
    });
    lvUsers->viewport()->update();
}

QAbstractItemView* TUsersList::UsersView() const { return lvUsers; }
QByteArray TUsersList::SaveColumns() const { return lvUsers->SaveColumns(); }
bool TUsersList::RestoreColumns(const QByteArray& state) { return lvUsers->RestoreColumns(state); }

void TUsersList::RefreshPictures() {
    std::vector<QPixmap> pictures;
    // The place in the vector is the rank index that PictureFor looks up, so each rank needs its
    // entry, even a null one. Row heights are not touched here; ApplyFont works them out.
    for (int i = 0; i < TLook::kRankCount; ++i) pictures.push_back(FContext.Look.RankPicture(i));
    FRankDelegate->SetPictures(std::move(pictures));
    lvUsers->viewport()->update();
}

void TUsersList::ApplySkinColors(const TSkinColors& colors) {
    StylePanel(*this, colors.Panel);
    lvUsers->ApplyColors(colors.Content, colors.Text, colors.Panel);
    // The model takes its colours from the profile and not from the argument, so the profile has
    // to hold the new ones before this call.
    Guard([this] { FModel->Restyle(FContext.Engine, FContext.Profile); });
}

}  // namespace kep::ui
