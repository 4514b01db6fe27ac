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
    FList = new TReportList("lvUsers", "Users in the room", this);
    // The chat panel may be made as low as its input row (the picture can claim the rest).
    FList->setMinimumHeight(1);
    FList->horizontalHeader()->setSectionsClickable(false);
    FList->SetColumnsModel(FModel);
    FRankDelegate = new TRankDelegate(TUsersModel::colRank, this);
    FList->setItemDelegate(FRankDelegate);
    layout->addWidget(FList);

    connect(FList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        PrepareUsersPopup();
        if (FPrivateMessage->isEnabled()) FPrivateMessage->trigger();
    });
}

void TUsersList::BuildPopup() {
    FPopup = new QMenu(this);
    FPopup->setObjectName("pmUsers");
    FPopup->setAccessibleName("User actions");
    FPrivateMessage = FPopup->addAction("Private message");
    FPrivateMessage->setObjectName("pmiPrivateMessage");
    FPopup->setDefaultAction(FPrivateMessage);
    FUserInfo = FPopup->addAction("User info");
    FUserInfo->setObjectName("pmiUserInfo");
    FIgnore = FPopup->addAction("Ignore user");
    FIgnore->setObjectName("pmiIgnoreUser");
    FBuddy = FPopup->addAction("Add to buddys");
    FBuddy->setObjectName("pmiBuddyUser");
    for (QAction* item : FPopup->actions()) item->setEnabled(false);

    connect(FPrivateMessage, &QAction::triggered, this, [this] {
        const QString name = SelectedName();
        if (!name.isEmpty()) FFrame.PrefillChatCommand("msg " + name);
    });
    connect(FUserInfo, &QAction::triggered, this, [this] {
        const QString name = SelectedName();
        if (name.isEmpty()) return;
        Guard([&] { FContext.Engine.RequestWhois(name.toStdString()); });
        FFrame.FocusChatInput(false);
    });
    connect(FIgnore, &QAction::triggered, this,
            [this] { RunOnSelected(FIgnoreMode == 0 ? "/ignore " : "/ignoreoff "); });
    connect(FBuddy, &QAction::triggered, this,
            [this] { RunOnSelected(FBuddyMode == 0 ? "/buddy " : "/buddyoff "); });

    FList->SetPopup(FPopup, [this] { PrepareUsersPopup(); });
}

QString TUsersList::SelectedName() const {
    const int row = FList->SelectedRow();
    return row >= 0 && FModel->UserIdAt(row) != 0 ? FModel->NameAt(row) : QString();
}

void TUsersList::RunOnSelected(const char* command) {
    const QString name = SelectedName();
    if (name.isEmpty()) return;
    Guard([&] {
        FContext.Engine.ParseChatLine(command + name.trimmed().toStdString(), FContext.Engine.CurrentRoomId());
    });
    FFrame.FocusChatInput(false);
}

void TUsersList::PrepareUsersPopup() {
    GuardQuiet([this] {
        const int row = FList->SelectedRow();
        const bool enabled = row >= 0 && FModel->UserIdAt(row) != 0;
        for (QAction* item : FPopup->actions()) item->setEnabled(enabled);
        if (!enabled) return;  // the captions stay as they were
        const QString name = FModel->NameAt(row);
        const std::string key = name.toStdString();
        FIgnoreMode = FContext.Engine.IsIgnored(key) ? 1 : 0;
        FIgnore->setText(FIgnoreMode == 0 ? "Ignore user '" + name + "'" : "Ignore off user '" + name + "'");
        FBuddyMode = FContext.Engine.IsBuddy(key) ? 1 : 0;
        FBuddy->setText(FBuddyMode == 0 ? QString("Add '%1' to buddys").arg(name)
                                        : QString("Remove buddy '%1'").arg(name));
    });
}

void TUsersList::FillUsersList() {
    Guard([this] {
        // The chosen user stays chosen across rebuilds while still in the room.
        // Rows changed one by one keep the selection by themselves; a fill does not.
        const int32_t selected = FModel->UserIdAt(FList->SelectedRow());
        FModel->Update(FContext.Engine, FContext.Profile);
        if (selected != 0 && FModel->UserIdAt(FList->SelectedRow()) != selected)
            FList->SelectRowWith(TUsersModel::UserIdRole, selected);
    });
}

void TUsersList::Clear() { FModel->Clear(); }

void TUsersList::Repaint() {
    Guard([this] { FModel->Restyle(FContext.Engine, FContext.Profile); });
    FList->viewport()->update();
}

void TUsersList::ApplyFont() {
    Guard([this] {
        FModel->Restyle(FContext.Engine, FContext.Profile);
        // Rows tall enough for the users-list font and the rank pictures.
        QFont font = PlainQFont(FContext.Profile.UsersListFont);
        font.setBold(true);
        FList->FitRowHeight(font);
        int pictures = 0;
        for (int i = 0; i < TLook::kRankCount; ++i)
            pictures = std::max(pictures, FRankDelegate->PictureFor(i).deviceIndependentSize().toSize().height());
        if (pictures + 4 > FList->verticalHeader()->defaultSectionSize()) {
            FList->verticalHeader()->setDefaultSectionSize(pictures + 4);
            FList->verticalHeader()->setMinimumSectionSize(pictures + 4);
        }
    });
    FList->viewport()->update();
}

QAbstractItemView* TUsersList::UsersView() const { return FList; }
QByteArray TUsersList::SaveColumns() const { return FList->SaveColumns(); }
bool TUsersList::RestoreColumns(const QByteArray& state) { return FList->RestoreColumns(state); }

void TUsersList::RefreshPictures() {
    std::vector<QPixmap> pictures;
    for (int i = 0; i < TLook::kRankCount; ++i) pictures.push_back(FContext.Look.RankPicture(i));
    FRankDelegate->SetPictures(std::move(pictures));
    FList->viewport()->update();
}

void TUsersList::ApplySkinColors(const TSkinColors& colors) {
    StylePanel(*this, colors.Panel);
    FList->ApplyColors(colors.Content, colors.Text, colors.Panel);
    Guard([this] { FModel->Restyle(FContext.Engine, FContext.Profile); });
}

} // namespace kep::ui
