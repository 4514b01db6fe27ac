// The profile dialog's layout, its skin colours and the engine events it borrows.
#include "ui/dialogs/uUserInfo.h"

#include "ui/look/uLook.h"
#include "ui/dialogs/uFormEnterPassword.h"
#include "ui/uGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kep::ui {

namespace {

constexpr int kPhotoSide = 200;
constexpr int kIfaceMs = 50;

QLabel* Label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Without this QLabel guesses the format, and a text that looks like markup would be shown as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The "value" property is what the selector QLabel[value="true"] in ApplySkin matches to make
// these labels bold. It is set at creation, since a style sheet does not follow a property changed
// later by itself.
QLabel* Value(const QString& name, QWidget* parent) {
    auto* label = Label(QString(), name, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("value", true);
    return label;
}

QLineEdit* Edit(const QString& name, const QString& caption, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    // The limit also cuts a longer text set by code, not just what is typed.
    edit->setMaxLength(maxLength);
    return edit;
}

// Blocks until the prompt is closed. The optional keeps a cancelled prompt apart from an empty
// entry.
std::optional<QString> ShowPasswordPrompt(QWidget* parent) {
    TFormEnterPassword prompt(parent);
    if (prompt.exec() != QDialog::Accepted) return std::nullopt;
    return prompt.EnteredPassword();
}

}  // namespace

TFormUserInfo::TFormUserInfo(TUiContext& context, QWidget* parent)
    : QDialog(parent), FContext(context) {
    setObjectName("FormUserInfo");
    setWindowTitle("Whois");
    setModal(true);
    AskPassword = ShowPasswordPrompt;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(BuildPhoto(), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(BuildFields());
    right->addWidget(BuildGameStats());
    top->addLayout(right, 1);
    layout->addLayout(top, 1);
    layout->addWidget(BuildPassword());
    layout->addWidget(BuildBottom());

    // The timer is a member and also gets the dialog as its parent. That does not delete it twice:
    // members are destroyed before the QObject base deletes its children, and a destroyed child
    // takes itself off the parent's list.
    tmIface.setObjectName("tmIface");
    tmIface.setParent(this);  // found by name, like every part of the dialog
    tmIface.setInterval(kIfaceMs);
    connect(&tmIface, &QTimer::timeout, this, [this] { Guard([this] { tmIfaceTimer(); }); });
    // Ticks can arrive from here on, before ShowProfile has filled anything, so tmIfaceTimer has
    // to cope with the members' default values.
    tmIface.start();

    ApplySkin();
    // The height of 0 is a request for as little as possible; the layout's minimum size sets the
    // real height.
    resize(660, 0);
}

// The timer stops first, so no tick can poll the download while it is released. The engine call is
// guarded because an exception that leaves a destructor ends the program.
TFormUserInfo::~TFormUserInfo() {
    tmIface.stop();
    RestoreProfileUpdated();
    if (FPhotoDownload) {
        GuardQuiet([this] { FContext.Engine.ReleaseHttpDownload(FPhotoDownload); });
        FPhotoDownload = nullptr;
    }
}

void TFormUserInfo::RestoreProfileUpdated() { FProfileUpdatedHold.Reset(); }

QWidget* TFormUserInfo::BuildPhoto() {
    auto* column = new QWidget(this);
    column->setObjectName("pPhotoColumn");
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);

    pUserPhoto = new QWidget(column);
    pUserPhoto->setObjectName("pUserPhoto");
    // The extra 2 pixels are the layout margin of 1 on each side, 202 in all, which leaves room
    // for the border that ApplySkin draws around the 200 pixel picture.
    pUserPhoto->setFixedSize(kPhotoSide + 2, kPhotoSide + 2);
    // Makes a plain QWidget paint the background and border that the style sheet gives it.
    pUserPhoto->setAttribute(Qt::WA_StyledBackground, true);
    auto* stack = new QGridLayout(pUserPhoto);
    stack->setContentsMargins(1, 1, 1, 1);
    imPicture = new QLabel(pUserPhoto);
    imPicture->setObjectName("imPicture");
    imPicture->setAccessibleName("Photo");
    imPicture->setAlignment(Qt::AlignCenter);
    imPicture->setFixedSize(kPhotoSide, kPhotoSide);
    lUserPhoto = Label("Photo unavailable", "lUserPhoto", pUserPhoto);
    lUserPhoto->setAlignment(Qt::AlignCenter);
    lUserPhoto->setContentsMargins(10, 6, 10, 6);
    // Picture and notice share one grid cell. The notice was created later, so it lies on top of
    // the picture when both are visible.
    stack->addWidget(imPicture, 0, 0, Qt::AlignCenter);
    stack->addWidget(lUserPhoto, 0, 0, Qt::AlignCenter);
    box->addWidget(pUserPhoto);

    btChangePhoto = new QPushButton("Change photo", column);
    btChangePhoto->setObjectName("btChangePhoto");
    btChangePhoto->setAccessibleName("Change photo");
    btChangePhoto->setAutoDefault(false);
    connect(btChangePhoto, &QPushButton::clicked, this,
            [this] { Guard([this] { aChangePhotoExecute(); }); });
    box->addWidget(btChangePhoto);

    gbStatus = new QGroupBox(column);
    gbStatus->setObjectName("gbStatus");
    gbStatus->setAccessibleName("Status");
    auto* status = new QVBoxLayout(gbStatus);
    status->setContentsMargins(8, 6, 8, 6);
    lStatus = Label(QString(), "lStatus", gbStatus);
    lStatus->setAlignment(Qt::AlignCenter);
    status->addWidget(lStatus);
    box->addWidget(gbStatus);
    box->addStretch(1);
    return column;
}

QWidget* TFormUserInfo::BuildFields() {
    auto* area = new QWidget(this);
    area->setObjectName("pFields");
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one captioned row; the order of the calls is the order on screen. The fields must exist
    // before their call, and eAbout before the first one, as the lambda compares each field with
    // it to put the caption of the tall box at the top.
    const auto add = [&](const QString& caption, const QString& labelName, QWidget* field) {
        auto* label = Label(caption, labelName, area);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        // A value is heard as what it shows; its caption tells what it is.
        if (qobject_cast<QLabel*>(field))
            field->setAccessibleDescription(caption);
        else if (field->accessibleName().isEmpty())
            field->setAccessibleName(caption);
        grid->addWidget(
            label, row, 0,
            field == eAbout ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1);
        ++row;
    };
    eUserName = Edit("eUserName", "Name:", 20, area);
    eUserName->setReadOnly(true);
    eFullName = Edit("eFullName", "Full name:", 64, area);
    eContactInfo = Edit("eContactInfo", "Contact info:", 96, area);
    eAbout = new QPlainTextEdit(area);
    eAbout->setObjectName("eAbout");
    eAbout->setAccessibleName("About:");
    // Tab moves on to the next field instead of putting a tab character into the text.
    eAbout->setTabChangesFocus(true);
    eAbout->setFixedHeight(84);
    lUserType = Value("lUserType", area);
    lDateRegistered = Value("lDateRegistered", area);
    lDateLastLogged = Value("lDateLastLogged", area);
    lLocalTime = Value("lLocalTime", area);
    add("Name:", "lUserName", eUserName);
    add("Full name:", "lFullName", eFullName);
    add("Contact info:", "lContactInfo", eContactInfo);
    add("About:", "lAbout", eAbout);
    add("Acc. type:", "llUserType", lUserType);
    add("Registered:", "llDateRegistered", lDateRegistered);
    add("Last logged:", "llDateLastLogged", lDateLastLogged);
    add("Local user time::", "llLocalTime", lLocalTime);

    // textEdited fires for the user's typing and not for setText, so filling these fields does not
    // mark the profile as modified. QPlainTextEdit has no such signal, which is why eAbout below
    // needs the "filling" property.
    for (QLineEdit* edit : {eUserName, eFullName, eContactInfo})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(eAbout, &QPlainTextEdit::textChanged, this, [this] {
        // Only a change the user made counts; the fill sets the text itself.
        if (eAbout->property("filling").toBool()) return;
        SetModified(true);
    });
    return area;
}

QGroupBox* TFormUserInfo::BuildGameStats() {
    gbGameInfo = new QGroupBox(" Game stats ", this);
    gbGameInfo->setObjectName("gbGameInfo");
    gbGameInfo->setAccessibleName("Game stats");
    auto* grid = new QGridLayout(gbGameInfo);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    // Places a caption at col and its value at col + 1, so the columns 0 and 2 make a grid of
    // four, of which 1 and 3 stretch. The name "Tokens" gives the value label "lTokens" and the
    // caption "lTokensCaption".
    const auto stat = [&](const QString& caption, const QString& name, int row, int col) {
        auto* label = Label(caption, "l" + name + "Caption", gbGameInfo);
        auto* value = Value("l" + name, gbGameInfo);
        value->setAccessibleDescription(caption);
        label->setBuddy(value);
        value->setMinimumWidth(60);
        grid->addWidget(label, row, col);
        grid->addWidget(value, row, col + 1);
        return value;
    };
    lTokens = stat("Tokens:", "Tokens", 0, 0);
    lPoints = stat("Points:", "Points", 1, 0);
    lCaptionsSent = stat("Captions sent:", "CaptionsSent", 0, 2);
    lCaptionsWon = stat("Captions won:", "CaptionsWon", 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* rank = new QWidget(gbGameInfo);
    rank->setObjectName("pRank");
    auto* rankRow = new QHBoxLayout(rank);
    rankRow->setContentsMargins(0, 0, 0, 0);
    rankRow->setSpacing(6);
    rankRow->addWidget(Label("Rank: ", "llRank", rank));
    imRank = new QLabel(rank);
    imRank->setObjectName("imRank");
    imRank->setAccessibleName("Rank");
    imRank->setFixedSize(24, 24);
    imRank->setAlignment(Qt::AlignCenter);
    rankRow->addWidget(imRank);
    lRank = Value("lRank", rank);
    rankRow->addWidget(lRank, 1);
    // One row over all four columns, below the two rows of figures.
    grid->addWidget(rank, 2, 0, 1, 4);
    return gbGameInfo;
}

QWidget* TFormUserInfo::BuildPassword() {
    pNewPassword = new QWidget(this);
    pNewPassword->setObjectName("pNewPassword");
    auto* grid = new QGridLayout(pNewPassword);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    cbNewPassword = new QCheckBox("New password:", pNewPassword);
    cbNewPassword->setObjectName("cbNewPassword");
    cbNewPassword->setAccessibleName("New password:");
    // 32767 is the default limit of QLineEdit, so the password fields are not held any shorter
    // here.
    eNewPassword = Edit("eNewPassword", "New password:", 32767, pNewPassword);
    eNewPassword->setEchoMode(QLineEdit::Password);
    lNewPassword2 = Label("Confirm new password:", "lNewPassword2", pNewPassword);
    eNewPassword2 = Edit("eNewPassword2", "Confirm new password:", 32767, pNewPassword);
    eNewPassword2->setEchoMode(QLineEdit::Password);
    lNewPassword2->setBuddy(eNewPassword2);
    grid->addWidget(cbNewPassword, 0, 0);
    grid->addWidget(eNewPassword, 0, 1);
    grid->addWidget(lNewPassword2, 0, 2);
    grid->addWidget(eNewPassword2, 0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Matches the unticked box by hand, as toggled fires on a change and not for the first state.
    // The list names its type because the pointers differ, QLineEdit and QLabel, and a bare brace
    // list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{eNewPassword, lNewPassword2, eNewPassword2})
        w->setEnabled(false);
    // toggled also fires when code sets the box, so the fields follow in both cases. Unticking
    // disables them but keeps the text typed so far.
    connect(cbNewPassword, &QCheckBox::toggled, this, [this](bool on) {
        eNewPassword->setEnabled(on);
        lNewPassword2->setEnabled(on);
        eNewPassword2->setEnabled(on);
    });
    // Typing a password marks the profile as modified; ticking the box does not do so by itself.
    for (QLineEdit* edit : {eNewPassword, eNewPassword2})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    return pNewPassword;
}

QWidget* TFormUserInfo::BuildBottom() {
    auto* area = new QWidget(this);
    area->setObjectName("pButtons");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    lGuestInfo = Label("This information is only changeable by members", "lGuestInfo", area);
    lGuestInfo->setAlignment(Qt::AlignCenter);
    // A hidden widget takes no room in the layout, so this line and the progress area below leave
    // no gap until they are shown.
    lGuestInfo->hide();
    column->addWidget(lGuestInfo);

    pProgress = new QWidget(area);
    pProgress->setObjectName("pProgress");
    auto* progress = new QVBoxLayout(pProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    lSubmitInfo = Label(QString(), "lSubmitInfo", pProgress);
    pbSubmit = new QProgressBar(pProgress);
    pbSubmit->setObjectName("pbSubmit");
    pbSubmit->setAccessibleName("Submit progress");
    pbSubmit->setTextVisible(false);
    pbSubmit->setFixedHeight(10);
    progress->addWidget(lSubmitInfo);
    progress->addWidget(pbSubmit);
    pProgress->hide();
    column->addWidget(pProgress);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btOK = new QPushButton("Submit", area);
    btOK->setObjectName("btOK");
    btOK->setAccessibleName("Submit");
    // Submit, Cancel and "Change photo" all have auto-default off, so Enter in a text field does
    // not press one of them.
    btOK->setAutoDefault(false);
    btOK->setMinimumWidth(96);
    btCancel = new QPushButton("Cancel", area);
    btCancel->setObjectName("btCancel");
    btCancel->setAccessibleName("Cancel");
    btCancel->setAutoDefault(false);
    btCancel->setMinimumWidth(96);
    row->addWidget(btOK);
    row->addWidget(btCancel);
    column->addLayout(row);
    connect(btOK, &QPushButton::clicked, this, [this] { Guard([this] { aSubmitExecute(); }); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Guard([this] { CancelOrClose(); }); });
    return area;
}

void TFormUserInfo::ApplySkin() {
    // The colours are set before the dialog is attached, because the function handed over below
    // builds its sheet from style.Colors().
    FContext.Look.Style().SetColors(SkinColors(FContext.Profile));
    // The function captures nothing, so it does not depend on the dialog's lifetime. Its selectors
    // use the object names given in the Build methods; a part renamed there loses its style
    // without an error. The arguments fill %1 to %5 in order, and a repeated mark such as %1 or %4
    // is replaced in each place.
    FContext.Look.Style().AttachDialog(this, [](const TSkinStyle& style) {
        const TSkinColors& c = style.Colors();
        return QStringLiteral(R"(
QWidget#pUserPhoto { background: %1; border: 1px solid %4; border-radius: 3px; }
QLabel#lUserPhoto { background: %2; color: %3; border-radius: 3px; }
QLabel#imRank { background: %1; border: 1px solid %4; border-radius: 2px; }
QLabel[value="true"] { font-weight: bold; }
QLabel#lGuestInfo { color: %5; font-weight: bold; }
QLabel#lStatus { font-weight: bold; }
QGroupBox#gbStatus { margin-top: 0px; padding: 4px; }
)")
            .arg(c.Content.name(), c.DkPanel.name(), c.Text.name(), style.Edge().name(),
                 style.Warning().name());
    });
}

void TFormUserInfo::keyPressEvent(QKeyEvent* event) {
    // Esc has to be caught here, since QDialog would answer it with reject() and pass by
    // CancelOrClose. With a modifier held down, the key goes on to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Guard([this] { CancelOrClose(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormUserInfo::closeEvent(QCloseEvent* event) {
    // The close box is Cancel (or Close); never inside the upload or the closing wait.
    event->ignore();
    // The event is already ignored at this point, so returning leaves the dialog open. In the
    // other case too the window does not close through this event; whether it goes is left to
    // CancelOrClose.
    if (FUploading || FCloseAt) return;
    Guard([this] { CancelOrClose(); });
}

}  // namespace kep::ui
