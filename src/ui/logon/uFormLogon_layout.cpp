// The wizard's controls: the action list, the heading box of every page and the four pages,
// one function each. Sizes are the design's, in device-independent pixels.
#include "ui/logon/uActionButton.h"
#include "ui/logon/uCheckBox.h"
#include "ui/logon/uDropDown.h"
#include "ui/logon/uFormLogon.h"
#include "ui/logon/uFormLogon_ui.h"
#include "ui/widgets/uLinkLabel.h"
#include "ui/widgets/uLogoView.h"
#include "ui/logon/uUpdateAnimation.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kep::ui {

namespace {
constexpr int kMargin = 20;
// Fixed on each page, so at the design height of 338 the body and the button bar share 338 - 64 =
// 274 pixels.
constexpr int kHeadingHeight = 64;
constexpr int kLogoHeight = 52;

QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);  // server and user words may come through here
    return l;
}

QLineEdit* Edit(const QString& name, const QString& accessible, QWidget* parent,
                bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    // Style sheet selectors can match on "role". It is set at creation, before FStyle->Apply runs
    // over the pages, because Qt does not restyle a widget by itself when a property changes
    // later.
    e->setProperty("role", "edit");
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

// The body under a page's heading: the design margins at the sides.
QVBoxLayout* BodyLayout(int top, int bottom, int spacing) {
    // Made without a parent: the caller must pass it to addLayout, which takes ownership. The
    // widgets put in it already have the page as their parent.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(kMargin, top, kMargin, bottom);
    body->setSpacing(spacing);
    return body;
}

// Lays out left, a stretch, then right, each in list order; an empty left list pushes the buttons
// to the right edge. The buttons arrive as children of the page and become children of the bar
// when they are added.
QWidget* ButtonBar(int page, QWidget* parent, std::initializer_list<QWidget*> left,
                   std::initializer_list<QWidget*> right) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pButtons%1").arg(page));
    bar->setProperty("role", "buttonbar");
    // Lets a style sheet's background show on a plain QWidget.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(kMargin, 10, kMargin, 12);
    h->setSpacing(8);
    for (QWidget* w : left) h->addWidget(w);
    h->addStretch(1);
    for (QWidget* w : right) h->addWidget(w);
    return bar;
}
}  // namespace

// The black arrow of the host field (in the text colour on a skin): our own glyph, crisp
// at every pixel ratio.
void TFormLogon::PaintHostArrow(const QColor& colour) {
    // Needs btDetermineHost, which BuildStep1 makes; both callers see to that, BuildLaterSteps by
    // its order and the skin callback by checking the page count.
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pm(QSize(16, 16) * ratio);
        // Set before the painter opens, so both sizes are drawn in the same 16 by 16 coordinates:
        // at ratio 2 the pixmap has 32 by 32 pixels and the point (8, 11.5) lands on pixel
        // position (16, 23).
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11.5)}));
        icon.addPixmap(pm);
    }
    FUi->btDetermineHost->setIcon(icon);
}

// Has to run before any page is built: the pages fetch their actions by name through Action(), and
// a button bound to the null it returns for an unknown name stays without caption and does
// nothing.
void TFormLogon::BuildActions() {
    struct TDef {
        const char* Name;
        const char* Caption;
        QKeySequence Shortcut;
        void (TFormLogon::*Execute)();
    };
    // The key comes from the third column, not from the "&": aCancel underlines its C but has an
    // empty sequence, so its button answers no Alt key. The Alt letters must stay distinct among
    // buttons that show together.
    const TDef defs[] = {
        {"aLogin", "&Login", QKeySequence(Qt::ALT | Qt::Key_L), &TFormLogon::aLoginExecute},
        {"aGuestLogin", "&Free Guest Access", QKeySequence(Qt::ALT | Qt::Key_F),
         &TFormLogon::aGuestLoginExecute},
        {"aProxyShowHide", "&Proxy settings", QKeySequence(Qt::ALT | Qt::Key_P),
         &TFormLogon::aProxyShowHideExecute},
        {"aExit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_X), &TFormLogon::aExitExecute},
        {"aBack", "&Back", QKeySequence(Qt::ALT | Qt::Key_B), &TFormLogon::aBackExecute},
        {"aCancel", "&Cancel", QKeySequence(), &TFormLogon::aCancelExecute},
        {"aNext", "Next", QKeySequence(), &TFormLogon::aNextExecute},
        {"aResolveIP", "Resolve KEP address", QKeySequence(), &TFormLogon::aResolveIPExecute},
        {"aToStep1", "Continue", QKeySequence(), &TFormLogon::aToStep1Execute},
        {"aToStep0", "Retry", QKeySequence(), &TFormLogon::aToStep0Execute},
    };
    for (const TDef& d : defs) {
        // Not added to the window: a shortcut belongs to the button showing the action,
        // so it works only while that button can be seen and used.
        auto* a = new QAction(QString::fromLatin1(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        a->setShortcut(d.Shortcut);
        // Copied out because d refers to the local table, which is gone by the time the action
        // fires.
        const auto execute = d.Execute;
        // An action can come before the first activation (a key already waiting at the first
        // paint): the pages it works on are built first.
        connect(a, &QAction::triggered, this, [this, execute] {
            Guard([this, execute] {
                // Returns at once when steps 1 and 2 exist, so it does its work at most once,
                // whether an action or FormActivate comes first.
                BuildLaterSteps();
                (this->*execute)();
            });
        });
        // The object name is the key, so the name in the table and the one passed to Action() must
        // match exactly, case included.
        FActions[a->objectName()] = a;
    }
}

// Fills the lHeading and lSubHeading slots of this page number, so each page needs a number of its
// own. The box starts as a child of the wizard and moves to the page when NewPage adds it to the
// column.
QWidget* TFormLogon::BuildHeading(int page, const QString& heading, const QString& subHeading) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("pHeading%1").arg(page));
    box->setProperty("role", "heading");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedHeight(kHeadingHeight);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(kMargin, 0, 8, 0);
    h->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    FUi->lHeading[page] = Label(QStringLiteral("lHeading%1").arg(page), heading, box);
    FUi->lHeading[page]->setProperty("role", "headingText");
    FUi->lSubHeading[page] = Label(QStringLiteral("lSubHeading%1").arg(page), subHeading, box);
    FUi->lSubHeading[page]->setProperty("role", "subHeadingText");
    // This stretch and its twin below the labels keep the two lines centred in the fixed height.
    texts->addStretch(1);
    texts->addWidget(FUi->lHeading[page]);
    texts->addWidget(FUi->lSubHeading[page]);
    texts->addStretch(1);
    h->addLayout(texts, 1);
    // The logo says the program's name: scaled to the box, never a second word beside it.
    auto* logo = new TLogoView(QStringLiteral("imLogo%1").arg(page), box);
    logo->SetPicture(FContext.Look.Picture("logo.bmp"), kLogoHeight);
    h->addWidget(logo, 0, Qt::AlignVCenter);
    return box;
}

// Page layout: heading box on top, then the body, then the buttons; column takes them.
QWidget* TFormLogon::NewPage(int index, const char* name, const QString& heading,
                             const QString& subHeading, QVBoxLayout*& column) {
    // pcSteps must exist by now; FormCreate makes it just before the first page.
    auto* page = new QWidget(FUi->pcSteps);
    page->setObjectName(QString::fromLatin1(name));
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The index follows TStep. FormCreate adds page 0 and BuildLaterSteps adds 1 and 2 in that
    // order, so it is their position in pcSteps as well; inserting a page between them would break
    // the match.
    column->addWidget(BuildHeading(index, heading, subHeading));
    return page;
}

// Runs inside FormCreate, so all that is made here delays the first paint; controls that can wait
// belong in the later pages.
QWidget* TFormLogon::BuildStep0() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(0, "tsStep0", "Starting", "Server retrieval", v);

    auto* body = BodyLayout(12, 8, 8);
    FUi->lStep0Info = Label("lStep0Info", QString(), page);
    FUi->lStep0Info->setProperty("role", "info");
    // Keeps a line free while the text is empty, so the proxy box does not jump down when a
    // message arrives.
    FUi->lStep0Info->setMinimumHeight(18);
    body->addWidget(FUi->lStep0Info);

    FUi->gbProxy = new QGroupBox(" Proxy settings ", page);
    FUi->gbProxy->setObjectName("gbProxy");
    FUi->gbProxy->setAccessibleName("Proxy settings");
    auto* g = new QGridLayout(FUi->gbProxy);
    g->setContentsMargins(14, 12, 14, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(7);
    FUi->cbUseProxy = new TCheckBox("cbUseProxy", "Use proxy", FUi->gbProxy);
    // toggled also fires when code changes the check mark with setChecked, where clicked would
    // answer the user alone.
    connect(FUi->cbUseProxy, &QCheckBox::toggled, this, [this] { cbUseProxyClick(); });
    g->addWidget(FUi->cbUseProxy, 0, 0, 1, 4);

    auto* lServer = Label("lProxyServer", "Proxy server:", FUi->gbProxy);
    FUi->eProxyserver = Edit("eProxyserver", "Proxy server:", FUi->gbProxy);
    auto* lPort = Label("lProxyPort", "Proxy port:", FUi->gbProxy);
    FUi->eProxyPort = Edit("eProxyPort", "Proxy port:", FUi->gbProxy);
    // Five characters hold the highest port, 65535; this limits the length, not the value.
    FUi->eProxyPort->setMaxLength(5);
    FUi->eProxyPort->setFixedWidth(64);
    auto* lUser = Label("lProxyUsername", "Proxy username:", FUi->gbProxy);
    FUi->eProxyUsername = Edit("eProxyUsername", "Proxy username:", FUi->gbProxy);
    auto* lPassword = Label("lProxyPassword", "Proxy password:", FUi->gbProxy);
    FUi->eProxyPassword = Edit("eProxyPassword", "Proxy password:", FUi->gbProxy, true);
    auto* lNote =
        Label("lProxyNote", "Leave blank if not using a proxy username/password:", FUi->gbProxy);
    lNote->setProperty("role", "note");
    lServer->setBuddy(FUi->eProxyserver);
    lPort->setBuddy(FUi->eProxyPort);
    lUser->setBuddy(FUi->eProxyUsername);
    lPassword->setBuddy(FUi->eProxyPassword);

    g->addWidget(lServer, 1, 0);
    g->addWidget(FUi->eProxyserver, 1, 1);
    g->addWidget(lPort, 1, 2);
    g->addWidget(FUi->eProxyPort, 1, 3);
    g->addWidget(lNote, 2, 0, 1, 4);
    g->addWidget(lUser, 3, 0);
    g->addWidget(FUi->eProxyUsername, 3, 1, 1, 3);
    g->addWidget(lPassword, 4, 0);
    g->addWidget(FUi->eProxyPassword, 4, 1, 1, 3);
    // The port field is fixed at 64, so the server field takes the spare width. The rows below
    // span columns 1 to 3 and end flush with the port field.
    g->setColumnStretch(1, 1);
    // Labels and the note are listed with the fields so that the group changes state as one; a new
    // proxy control belongs here too. cbUseProxy is left out, since once disabled it could not be
    // checked again.
    FProxyControls = {lServer, FUi->eProxyserver,   lPort,     FUi->eProxyPort,
                      lUser,   FUi->eProxyUsername, lPassword, FUi->eProxyPassword,
                      lNote};
    body->addWidget(FUi->gbProxy);
    body->addStretch(1);
    // The stretch gives the body all spare height, which holds the button bar at the bottom edge.
    v->addLayout(body, 1);

    FUi->btStep0 = new TActionButton("btStep0", page);
    FUi->btStep0->Bind(Action("aResolveIP"));
    FUi->btStep0->setProperty("role", "primary");
    FUi->btExit0 = new TActionButton("btExit0", page);
    // btExit1 and btExit2 bind the same action. Alt+X stays unambiguous because pcSteps shows one
    // page at a time and a hidden button does not answer its shortcut.
    FUi->btExit0->Bind(Action("aExit"));
    v->addWidget(ButtonBar(0, page, {}, {FUi->btStep0, FUi->btExit0}));
    return page;
}

// Leaves btDetermineHost without an icon: BuildLaterSteps calls PaintHostArrow once the page is in
// place.
QWidget* TFormLogon::BuildStep1() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(1, "tsStep1", "Step 1", "Enter login information", v);

    auto* g = new QGridLayout;
    // The side margins are 40 and 60, so at the design width the grid gets 473 - 40 - 60 = 373
    // pixels.
    g->setContentsMargins(kMargin + 20, 18, kMargin + 40, 8);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(10);

    auto* lHost = Label("lHost", "Host:", page);
    FUi->eHost = new TDropDown("eHost", "Host:", page);
    FUi->btDetermineHost = new QToolButton(page);
    FUi->btDetermineHost->setObjectName("btDetermineHost");
    FUi->btDetermineHost->setToolTip("Refresh");
    FUi->btDetermineHost->setAccessibleName("Refresh");
    // A tool button takes focus by Tab alone unless told otherwise; this adds focus by mouse
    // click.
    FUi->btDetermineHost->setFocusPolicy(Qt::StrongFocus);
    FUi->btDetermineHost->setFixedSize(26, 26);
    connect(FUi->btDetermineHost, &QToolButton::clicked, this, [this] { btDetermineHostClick(); });

    auto* lUser = Label("lUserName", "Username:", page);
    FUi->cbUserName = new TDropDown("cbUserName", "Username:", page);
    FUi->cbUserName->setEditable(true);
    // Without this, Enter in an editable combo box adds the typed text to its list.
    FUi->cbUserName->setInsertPolicy(QComboBox::NoInsert);
    // The inner line edit exists only after setEditable(true), and it is the one that receives the
    // typing, so the filter goes there and not on the combo box. eventFilter then keeps Alt and a
    // letter from being typed into the name.
    FUi->cbUserName->lineEdit()->installEventFilter(this);

    auto* lPassword = Label("lPassword", "Password:", page);
    FUi->ePassword = Edit("ePassword", "Password:", page, true);
    // eventFilter knows this field by its pointer: Return or Enter here triggers aLogin and goes
    // no further, even when the action is disabled and the trigger does nothing. The buttons have
    // autoDefault off, so Enter has no other way to log on from here.
    FUi->ePassword->installEventFilter(this);

    FUi->cbRememberPassword = new TCheckBox("cbRememberPassword", "Remember password", page);

    lHost->setBuddy(FUi->eHost);
    lUser->setBuddy(FUi->cbUserName);
    lPassword->setBuddy(FUi->ePassword);
    for (QLabel* l : {lHost, lUser, lPassword}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* hostRow = new QHBoxLayout;
    hostRow->setSpacing(6);
    hostRow->addWidget(FUi->eHost, 1);
    hostRow->addWidget(FUi->btDetermineHost);
    g->addWidget(lHost, 0, 0);
    g->addLayout(hostRow, 0, 1);
    g->addWidget(lUser, 1, 0);
    g->addWidget(FUi->cbUserName, 1, 1);
    g->addWidget(lPassword, 2, 0);
    g->addWidget(FUi->ePassword, 2, 1);
    g->addWidget(FUi->cbRememberPassword, 3, 1);
    g->setColumnStretch(1, 1);
    // Row 4 is empty and takes the spare height, which keeps the four filled rows together at the
    // top.
    g->setRowStretch(4, 1);
    v->addLayout(g, 1);

    FUi->btLogin = new TActionButton("btLogin", page);
    FUi->btLogin->Bind(Action("aLogin"));
    FUi->btLogin->setProperty("role", "primary");
    FUi->btGuestLogin = new TActionButton("btGuestLogin", page);
    FUi->btGuestLogin->Bind(Action("aGuestLogin"));
    FUi->btExit1 = new TActionButton("btExit1", page);
    FUi->btExit1->Bind(Action("aExit"));
    FUi->btProxy = new TActionButton("btProxy", page);
    FUi->btProxy->Bind(Action("aProxyShowHide"));
    FUi->btProxy->setProperty("role", "flat");
    v->addWidget(
        ButtonBar(1, page, {FUi->btProxy}, {FUi->btGuestLogin, FUi->btLogin, FUi->btExit1}));

    // Each call puts the second widget right after the first, so the chain has to run from front
    // to back. It differs from the screen order in the bar: Login comes before the guest button on
    // its left, and the proxy button at the far left comes last.
    setTabOrder(FUi->eHost, FUi->btDetermineHost);
    setTabOrder(FUi->btDetermineHost, FUi->cbUserName);
    setTabOrder(FUi->cbUserName, FUi->ePassword);
    setTabOrder(FUi->ePassword, FUi->cbRememberPassword);
    setTabOrder(FUi->cbRememberPassword, FUi->btLogin);
    setTabOrder(FUi->btLogin, FUi->btGuestLogin);
    setTabOrder(FUi->btGuestLogin, FUi->btExit1);
    setTabOrder(FUi->btExit1, FUi->btProxy);
    return page;
}

QWidget* TFormLogon::BuildStep2() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(2, "tsStep2", "Step 2", "Logon to server", v);

    auto* body = BodyLayout(20, 10, 10);
    FUi->lStep2Info = Label("lStep2Info", QString(), page);
    FUi->lStep2Info->setProperty("role", "status");
    body->addWidget(FUi->lStep2Info);
    FUi->lStep2ErrorInfo = Label("lStep2ErrorInfo", QString(), page);
    FUi->lStep2ErrorInfo->setProperty("role", "detail");
    // Wrapping lets a long message grow downwards instead of widening the page; the minimum of 96
    // keeps room for several lines even while the label is empty.
    FUi->lStep2ErrorInfo->setWordWrap(true);
    FUi->lStep2ErrorInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FUi->lStep2ErrorInfo->setMinimumHeight(96);
    body->addWidget(FUi->lStep2ErrorInfo, 1);
    v->addLayout(body, 1);

    FUi->btBack = new TActionButton("btBack", page);
    FUi->btBack->Bind(Action("aBack"));
    FUi->btExit2 = new TActionButton("btExit2", page);
    FUi->btExit2->Bind(Action("aExit"));
    FUi->btNextCancel = new TActionButton("btNextCancel", page);
    // aNext is the starting action; a later Bind drops the connection to it before following
    // another one.
    FUi->btNextCancel->Bind(Action("aNext"));
    FUi->btNextCancel->setProperty("role", "primary");
    v->addWidget(ButtonBar(2, page, {}, {FUi->btBack, FUi->btNextCancel, FUi->btExit2}));
    return page;
}

// Not part of BuildLaterSteps, so the controls made here do not exist until the update page is
// called for, and code that reaches them through FUi has to allow for null.
QWidget* TFormLogon::BuildNeedUpdate() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(3, "tsNeedUpdate", "Error", "Incorrect KEP version", v);

    auto* body = BodyLayout(14, 14, 4);
    auto* lOld = Label(
        "lUpdTextOld",
        "You are currently using an old version of this Game which is no longer supported.", page);
    lOld->setWordWrap(true);
    auto* lNewer =
        Label("lUpdTextNewer",
              "There is a newer version of this Game for you to download.  Please visit:", page);
    lNewer->setWordWrap(true);
    FUi->JvLinkLabel1 = new TLinkLabel("JvLinkLabel1", page);
    FUi->JvLinkLabel1->SetAddress(QString::fromStdString(FContext.Profile.WebSite));
    // Holds the link to the width it asks for; with the left alignment below, the empty space
    // beside it is not part of the link.
    FUi->JvLinkLabel1->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    connect(FUi->JvLinkLabel1, &TLinkLabel::LinkClick, this, [this] { JvLinkLabel1LinkClick(); });
    // Still a pattern: %.1f marks the place of a version with one decimal, as 1.5. Nothing in this
    // function fills it, so the text has to be set through FUi before the page shows.
    FUi->lUpdTextEnd = Label("lUpdTextEnd", "to download the latest version %.1f.", page);
    // The casts give the list a single element type; a braced list of different pointer types
    // cannot be deduced in a range for.
    for (QWidget* w :
         {static_cast<QWidget*>(lOld), static_cast<QWidget*>(lNewer),
          static_cast<QWidget*>(FUi->JvLinkLabel1), static_cast<QWidget*>(FUi->lUpdTextEnd)})
        w->setProperty("role", "updateText");
    body->addWidget(lOld);
    body->addSpacing(6);
    body->addWidget(lNewer);
    body->addWidget(FUi->JvLinkLabel1, 0, Qt::AlignLeft);
    body->addWidget(FUi->lUpdTextEnd);
    body->addSpacing(8);
    // Pairs with the stretch after the frame: the two share the height left over, which centres
    // the animation between the texts and the bottom margin.
    body->addStretch(1);
    // FUi->Panel1 at its design size in a thin frame, centred under the texts.
    auto* frame = new QWidget(page);
    frame->setObjectName("pAnimation");
    frame->setProperty("role", "animation");
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* inFrame = new QHBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    // The one place the pages set Panel1; in a run without the update page it stays null, which is
    // why FormDestroy tests it before calling Stop.
    FUi->Panel1 = new TUpdateAnimation(FContext.Look, frame);
    inFrame->addWidget(FUi->Panel1);
    body->addWidget(frame, 0, Qt::AlignHCenter);
    body->addStretch(1);
    v->addLayout(body, 1);
    return page;
}

}  // namespace kep::ui
