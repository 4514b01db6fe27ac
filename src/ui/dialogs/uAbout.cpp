/*
 * Builds a small modal box in two passes: the first creates the controls with placeholder texts
 * and the designed logo, the second fills in the version, the colours and a skin's own logo. The
 * caller then picks the guest or the member line, both of which start hidden. Enter, Esc, the OK
 * button and the window's close box all end in accept(). Profile, look and prompts come from the
 * shared context, held by reference, so it must outlive the box.
 */
#include "ui/dialogs/uAbout.h"

#include "storage/uUserProfile.h"
#include "storage/uZPackage.h"
#include "ui/dialogs/uHowToPlay.h"
#include "ui/widgets/uLinkLabel.h"
#include "ui/widgets/uLogoView.h"
#include "ui/look/uLogonStyle.h"
#include "ui/look/uLook.h"
#include "ui/uPrompts.h"
#include "ui/widgets/uCentreOnScreen.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kep::ui {

namespace {
// Plain text format keeps a text with angle brackets, such as a member's name, from being read as
// markup.
QLabel* Centred(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}
}  // namespace

// The order matters: FormCreate writes into controls that BuildPanel creates, and the centring
// needs the size that adjustSize settles.
TFormAbout::TFormAbout(TUiContext& context, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FContext(context) {
    setObjectName("FormAbout");
    setWindowTitle("About");
    setModal(true);
    BuildPanel();
    FormCreate();
    ensurePolished();  // the look's fonts decide the size
    adjustSize();
    CentreOnScreen(*this);
}

void TFormAbout::BuildPanel() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSizeConstraint(QLayout::SetFixedSize);  // always just fits what it shows
    v->setSpacing(12);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);  // the look draws it as a card
    Panel1->setProperty("role", "card");
    auto* p = new QVBoxLayout(Panel1);
    p->setContentsMargins(24, 20, 24, 18);
    p->setSpacing(6);

    // The logo carries the program's name; sized to its picture.
    ProgramIcon = new TLogoView("ProgramIcon", Panel1);
    // Set before any skin is looked at, so this picture stays when there is no skin or its pack
    // can't be read.
    ProgramIcon->SetPicture(FContext.Look.Designed("logo.bmp"));
    p->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    p->addSpacing(4);

    auto* version = new QHBoxLayout;
    version->setSpacing(4);
    llVersion = Centred("llVersion", "Version:", Panel1);
    lVersion = Centred("lVersion", "0.0", Panel1);
    version->addStretch(1);
    version->addWidget(llVersion);
    version->addWidget(lVersion);
    version->addStretch(1);
    p->addLayout(version);
    p->addSpacing(6);

    lGuestInfo = Centred("lGuestInfo", "Register a nickname FREE at the website below:", Panel1);
    lGuestInfo->setWordWrap(true);
    // Both info lines start hidden and take no room; showing one later makes the fixed-size layout
    // resize the box by itself.
    lGuestInfo->hide();
    lMemberInfo = Centred("lMemberInfo", "Member: %s", Panel1);
    lMemberInfo->setProperty("role", "info");
    lMemberInfo->hide();
    p->addWidget(lGuestInfo);
    p->addWidget(lMemberInfo);
    p->addSpacing(6);

    const char* credits[3] = {"Programming: the Zumvo developers",
                              "Art work: drawn by our own generators",
                              "Project management: the Zumvo crew"};
    // The object names count from 1 while the array counts from 0: lCredits[0] is named
    // "lCredits1", lCredits[2] "lCredits3".
    for (int i = 0; i < 3; ++i) {
        lCredits[i] = Centred(QStringLiteral("lCredits%1").arg(i + 1), credits[i], Panel1);
        lCredits[i]->setProperty("role", "note");
        p->addWidget(lCredits[i]);
    }
    p->addSpacing(6);
    JvLinkLabel1 = new TLinkLabel("JvLinkLabel1", Panel1);
    JvLinkLabel1->setAlignment(Qt::AlignHCenter);
    // The address is read from the profile once, here; a click uses what the label holds.
    JvLinkLabel1->SetAddress(QString::fromStdString(FContext.Profile.WebSite));
    connect(JvLinkLabel1, &TLinkLabel::LinkClick, this, [this] { lWebSiteLinkClick(); });
    p->addWidget(JvLinkLabel1);
    v->addWidget(Panel1);

    auto* btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    btOK->setAccessibleName("OK");
    btOK->setProperty("role", "primary");
    btOK->setDefault(true);
    btOK->setAutoDefault(true);
    auto* aOK = new QAction("OK", this);
    aOK->setObjectName("aOK");
    // One action carries the three keys, and the OK button triggers it too, so keys and button
    // share a single path to accept().
    aOK->setShortcuts(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)});
    addAction(aOK);
    connect(aOK, &QAction::triggered, this, &QDialog::accept);
    connect(btOK, &QPushButton::clicked, aOK, &QAction::trigger);
    // The rules are one step away from the box that introduces the game.
    auto* btHowToPlay = new QPushButton("How to play", this);
    btHowToPlay->setObjectName("btHowToPlay");
    btHowToPlay->setAccessibleName("How to play");
    // A push button in a dialog is auto-default unless told otherwise and would take over as
    // default button when focused; this leaves that role to OK.
    btHowToPlay->setAutoDefault(false);
    connect(btHowToPlay, &QPushButton::clicked, this, [this] {
        // Lives on the stack: exec() returns only when the rules are closed, and the dialog is
        // destroyed right after.
        TFormHowToPlay rules(FContext, this);
        rules.exec();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btHowToPlay);
    buttons->addStretch(1);
    v->addLayout(buttons);
    // With the outer margins of 12 on either side the box is at least 276 + 24 = 300 pixels wide.
    Panel1->setMinimumWidth(276);
}

void TFormAbout::FormCreate() {
    lVersion->setText(kVersion);
    const TSkinColors colors = SkinColors(FContext.Profile);
    // The form takes the panel colour, Panel1 the content colour, the texts the text
    // colour: designed ones without a skin, the skin's with one.
    FContext.Look.Style().SetColors(SkinColors(FContext.Profile));
    // The old style is looked up before the new one is created, or the search could return the new
    // one. Only direct children count, because an open rules dialog is a child of this box and has
    // a TLogonStyle of its own. At the first call there is no old style, and deleting null does
    // nothing.
    FContext.Look.Style().Attach(this, [this](const TSkinStyle& skin) {
        // The new style is on every control before the old one goes.
        TLogonStyle* old = findChild<TLogonStyle*>(QString(), Qt::FindDirectChildrenOnly);
        (new TLogonStyle(skin.Colors(), this))->Apply(this);
        delete old;
    });
    if (!colors.Skinned) return;
    try {
        // If opening the pack or extracting the picture throws, SetPicture isn't reached and the
        // designed logo remains.
        const std::unique_ptr<TZPackage> pack =
            TLook::OpenSkinPack(FContext.Profile.Skin, FContext.Profile.SkinKey);
        ProgramIcon->SetPicture(TLook::ExtractBitmap(*pack, "logo.bmp"));
    } catch (const std::exception& e) {
        // The box opens with what was set so far.
        FContext.Prompts.Error(nullptr, QString::fromStdString(e.what()));
    }
}

// Each of the two Show methods hides the other's line, so they may be called in either order and
// the last call wins.
void TFormAbout::ShowGuestInfo() {
    lMemberInfo->hide();
    lGuestInfo->show();
}

// The whole placeholder text is replaced, and arg runs once, so a "%1" inside the name is shown as
// it is.
void TFormAbout::ShowMemberInfo(const QString& name) {
    lGuestInfo->hide();
    lMemberInfo->setText(QStringLiteral("Member: %1").arg(name));
    lMemberInfo->show();
}

// QDialog sends the window's close box through reject(), so that way out also gives the result
// Accepted.
void TFormAbout::reject() { accept(); }

void TFormAbout::lWebSiteLinkClick() { FContext.Prompts.OpenUrl(JvLinkLabel1->Url()); }

}  // namespace kep::ui
