// The dialog's frame: its pages, OK and Cancel; each page copies its part between the store
// and its controls.
#include "ui/dialogs/uSettings.h"

#include "ui/dialogs/uSettings_fonts.h"
#include "ui/dialogs/uSettings_interface.h"
#include "ui/dialogs/uSettings_sound.h"
#include "ui/look/uLook.h"
#include "ui/uColors.h"
#include "ui/uGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kep::ui {

// Builds the pages but loads nothing into them: the caller runs LoadFromProfile before showing the
// dialog. The folder is moved into FProgramFolder, so the body must use the member and not the
// emptied parameter.
TFormSettings::TFormSettings(TUiContext& context, QWidget* parent, std::string programFolder)
    : QDialog(parent), FContext(context), FProgramFolder(std::move(programFolder)) {
    setObjectName("FormSettings");
    setWindowTitle("Customization settings");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName("pcMain");
    pcMain->setAccessibleName("Settings pages");
    // The pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    tsFonts = new TSettingsFontsPage(FContext);
    tsInterface = new TSettingsInterfacePage(FContext, FProgramFolder);
    tsSounds = new TSettingsSoundPage(FContext, FProgramFolder);
    pcMain->addTab(tsFonts, "Fonts");
    pcMain->addTab(tsInterface, "Interface");
    pcMain->addTab(tsSounds, "Sound");
    layout->addWidget(pcMain, 1);
    layout->addWidget(BuildButtons());

    pcMain->setCurrentWidget(tsFonts);
    // Connected after the first page is chosen, so building the dialog doesn't fill the track
    // tree. That waits until the Sound tab is opened, and passing false lets the cached tree
    // serve.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        Guard([this] {
            if (pcMain->currentWidget() == tsSounds) FillTrackTree(false);
        });
    });

    FContext.Look.Style().SetColors(SkinColors(FContext.Profile));
    FContext.Look.Style().AttachDialog(this);
    resize(640, 500);
}

QWidget* TFormSettings::BuildButtons() {
    auto* bar = new QWidget(this);
    bar->setObjectName("pButtons");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    btOK = new QPushButton("OK", bar);
    btOK->setObjectName("aOK");
    btOK->setAccessibleName("OK");
    btOK->setDefault(true);
    btOK->setMinimumWidth(90);
    btCancel = new QPushButton("Cancel", bar);
    btCancel->setObjectName("aCancel");
    btCancel->setAccessibleName("Cancel");
    btCancel->setAutoDefault(false);
    btCancel->setMinimumWidth(90);
    row->addWidget(btOK);
    row->addWidget(btCancel);
    connect(btOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { aCancelExecute(); });
    return bar;
}

// The preview is undone first, while the dialog is still open, and then done() closes it with all
// change flags false.
void TFormSettings::aCancelExecute() {
    tsSounds->UndoPreview();
    done(Rejected);
}

// accept() and reject() both end here. The flags are taken before the base class closes the
// dialog; with any result but Accepted they become false without asking the pages.
void TFormSettings::done(int result) {
    FFontsChanged = result == Accepted && tsFonts->Changed();
    FInterfaceChanged = result == Accepted && tsInterface->Changed();
    FSoundChanged = result == Accepted && tsSounds->Changed();
    // Unchanged volumes are not applied again: music the preview started for volumes the
    // player then set back would go on playing unheard.
    if (result == Accepted && !FSoundChanged) tsSounds->UndoPreview();
    QDialog::done(result);
}

// Answers from the flags that done() took, not from the controls. The last return covers a value
// outside the enumeration.
bool TFormSettings::PageChanged(TSettingsPage page) const {
    switch (page) {
        case TSettingsPage::Fonts:
            return FFontsChanged;
        case TSettingsPage::Interface:
            return FInterfaceChanged;
        case TSettingsPage::Sound:
            return FSoundChanged;
    }
    return false;
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel; the window's close box only rejects and keeps the preview.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Handled here because QDialog's own Esc would only reject. Other keys go on to the base
        // class, where Enter presses the default button.
        aCancelExecute();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Resets the flags as well, so a reused dialog doesn't report the changes of its previous showing.
void TFormSettings::LoadFromProfile() {
    FFontsChanged = FInterfaceChanged = FSoundChanged = false;
    const TUserProfile& p = FContext.Profile;
    tsFonts->Load(p);
    tsInterface->Load(p);
    tsSounds->Load(p);
}

// Copies all three pages back whatever the flags say. done() doesn't call it, so the caller must
// do so after OK, or the choices stay in the controls.
void TFormSettings::StoreToProfile() {
    TUserProfile& p = FContext.Profile;
    tsFonts->Store(p);
    tsInterface->Store(p);
    tsSounds->Store(p);
}

void TFormSettings::FillSkins() { tsInterface->FillSkins(); }

// Serves both the caller and the switch to the Sound tab.
void TFormSettings::FillTrackTree(bool rescan) { tsSounds->FillTrackTree(rescan); }

QStringList TFormSettings::PlaylistTracks() const { return tsSounds->PlaylistTracks(); }

}  // namespace kep::ui
