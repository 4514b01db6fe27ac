// The wizard's controls: the action list, the heading box of every page and the four pages,
// one function each. Sizes are the design's, in device-independent pixels.
#include "ui/logon/uActionButton.h"
#include "ui/logon/uCheckBox.h"
#include "ui/logon/uDropDown.h"
#include "ui/logon/uFormLogon.h"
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
constexpr int kHeadingHeight = 64;
constexpr int kLogoHeight = 52;

QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);  // server and user words may come through here
    return l;
}

QLineEdit* Edit(const QString& name, const QString& accessible, QWidget* parent, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setProperty("role", "edit");
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

// The body under a page's heading: the design margins at the sides.
QVBoxLayout* BodyLayout(int top, int bottom, int spacing) {
    auto* body = new QVBoxLayout;
    body->setContentsMargins(kMargin, top, kMargin, bottom);
    body->setSpacing(spacing);
    return body;
}

QWidget* ButtonBar(int page, QWidget* parent, std::initializer_list<QWidget*> left,
                   std::initializer_list<QWidget*> right) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pButtons%1").arg(page));
    bar->setProperty("role", "buttonbar");
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(kMargin, 10, kMargin, 12);
    h->setSpacing(8);
    for (QWidget* w : left) h->addWidget(w);
    h->addStretch(1);
    for (QWidget* w : right) h->addWidget(w);
    return bar;
}
} // namespace

// The black arrow of the host field (in the text colour on a skin): our own glyph, crisp
// at every pixel ratio.
void TFormLogon::PaintHostArrow(const QColor& colour) {
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pm(QSize(16, 16) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11.5)}));
        icon.addPixmap(pm);
    }
    btDetermineHost->setIcon(icon);
}

void TFormLogon::BuildActions() {
    struct TDef {
        const char* Name;
        const char* Caption;
        QKeySequence Shortcut;
        void (TFormLogon::*Execute)();
    };
    const TDef defs[] = {
        {"aLogin", "&Login", QKeySequence(Qt::ALT | Qt::Key_L), &TFormLogon::aLoginExecute},
        {"aGuestLogin", "&Free Guest Access", QKeySequence(Qt::ALT | Qt::Key_F), &TFormLogon::aGuestLoginExecute},
        {"aProxyShowHide", "&Proxy settings", QKeySequence(Qt::ALT | Qt::Key_P), &TFormLogon::aProxyShowHideExecute},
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
        const auto execute = d.Execute;
        // An action can come before the first activation (a key already waiting at the first
        // paint): the pages it works on are built first.
        connect(a, &QAction::triggered, this, [this, execute] {
            Guard([this, execute] {
                BuildLaterSteps();
                (this->*execute)();
            });
        });
        FActions[a->objectName()] = a;
    }
}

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
    lHeading[page] = Label(QStringLiteral("lHeading%1").arg(page), heading, box);
    lHeading[page]->setProperty("role", "headingText");
    lSubHeading[page] = Label(QStringLiteral("lSubHeading%1").arg(page), subHeading, box);
    lSubHeading[page]->setProperty("role", "subHeadingText");
    texts->addStretch(1);
    texts->addWidget(lHeading[page]);
    texts->addWidget(lSubHeading[page]);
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
    auto* page = new QWidget(pcSteps);
    page->setObjectName(QString::fromLatin1(name));
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildHeading(index, heading, subHeading));
    return page;
}

QWidget* TFormLogon::BuildStep0() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(0, "tsStep0", "Starting", "Server retrieval", v);

    auto* body = BodyLayout(12, 8, 8);
    lStep0Info = Label("lStep0Info", QString(), page);
    lStep0Info->setProperty("role", "info");
    lStep0Info->setMinimumHeight(18);
    body->addWidget(lStep0Info);

    gbProxy = new QGroupBox(" Proxy settings ", page);
    gbProxy->setObjectName("gbProxy");
    gbProxy->setAccessibleName("Proxy settings");
    auto* g = new QGridLayout(gbProxy);
    g->setContentsMargins(14, 12, 14, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(7);
    cbUseProxy = new TCheckBox("cbUseProxy", "Use proxy", gbProxy);
    connect(cbUseProxy, &QCheckBox::toggled, this, [this] { cbUseProxyClick(); });
    g->addWidget(cbUseProxy, 0, 0, 1, 4);

    auto* lServer = Label("lProxyServer", "Proxy server:", gbProxy);
    eProxyserver = Edit("eProxyserver", "Proxy server:", gbProxy);
    auto* lPort = Label("lProxyPort", "Proxy port:", gbProxy);
    eProxyPort = Edit("eProxyPort", "Proxy port:", gbProxy);
    eProxyPort->setMaxLength(5);
    eProxyPort->setFixedWidth(64);
    auto* lUser = Label("lProxyUsername", "Proxy username:", gbProxy);
    eProxyUsername = Edit("eProxyUsername", "Proxy username:", gbProxy);
    auto* lPassword = Label("lProxyPassword", "Proxy password:", gbProxy);
    eProxyPassword = Edit("eProxyPassword", "Proxy password:", gbProxy, true);
    auto* lNote = Label("lProxyNote", "Leave blank if not using a proxy username/password:", gbProxy);
    lNote->setProperty("role", "note");
    lServer->setBuddy(eProxyserver);
    lPort->setBuddy(eProxyPort);
    lUser->setBuddy(eProxyUsername);
    lPassword->setBuddy(eProxyPassword);

    g->addWidget(lServer, 1, 0);
    g->addWidget(eProxyserver, 1, 1);
    g->addWidget(lPort, 1, 2);
    g->addWidget(eProxyPort, 1, 3);
    g->addWidget(lNote, 2, 0, 1, 4);
    g->addWidget(lUser, 3, 0);
    g->addWidget(eProxyUsername, 3, 1, 1, 3);
    g->addWidget(lPassword, 4, 0);
    g->addWidget(eProxyPassword, 4, 1, 1, 3);
    g->setColumnStretch(1, 1);
    FProxyControls = {lServer, eProxyserver, lPort, eProxyPort, lUser, eProxyUsername,
                      lPassword, eProxyPassword, lNote};
    body->addWidget(gbProxy);
    body->addStretch(1);
    v->addLayout(body, 1);

    btStep0 = new TActionButton("btStep0", page);
    btStep0->Bind(Action("aResolveIP"));
    btStep0->setProperty("role", "primary");
    btExit0 = new TActionButton("btExit0", page);
    btExit0->Bind(Action("aExit"));
    v->addWidget(ButtonBar(0, page, {}, {btStep0, btExit0}));
    return page;
}

QWidget* TFormLogon::BuildStep1() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(1, "tsStep1", "Step 1", "Enter login information", v);

    auto* g = new QGridLayout;
    g->setContentsMargins(kMargin + 20, 18, kMargin + 40, 8);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(10);

    auto* lHost = Label("lHost", "Host:", page);
    eHost = new TDropDown("eHost", "Host:", page);
    btDetermineHost = new QToolButton(page);
    btDetermineHost->setObjectName("btDetermineHost");
    btDetermineHost->setToolTip("Refresh");
    btDetermineHost->setAccessibleName("Refresh");
    btDetermineHost->setFocusPolicy(Qt::StrongFocus);
    btDetermineHost->setFixedSize(26, 26);
    connect(btDetermineHost, &QToolButton::clicked, this, [this] { btDetermineHostClick(); });

    auto* lUser = Label("lUserName", "Username:", page);
    cbUserName = new TDropDown("cbUserName", "Username:", page);
    cbUserName->setEditable(true);
    cbUserName->setInsertPolicy(QComboBox::NoInsert);

    auto* lPassword = Label("lPassword", "Password:", page);
    ePassword = Edit("ePassword", "Password:", page, true);
    ePassword->installEventFilter(this);

    cbRememberPassword = new TCheckBox("cbRememberPassword", "Remember password", page);

    lHost->setBuddy(eHost);
    lUser->setBuddy(cbUserName);
    lPassword->setBuddy(ePassword);
    for (QLabel* l : {lHost, lUser, lPassword}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* hostRow = new QHBoxLayout;
    hostRow->setSpacing(6);
    hostRow->addWidget(eHost, 1);
    hostRow->addWidget(btDetermineHost);
    g->addWidget(lHost, 0, 0);
    g->addLayout(hostRow, 0, 1);
    g->addWidget(lUser, 1, 0);
    g->addWidget(cbUserName, 1, 1);
    g->addWidget(lPassword, 2, 0);
    g->addWidget(ePassword, 2, 1);
    g->addWidget(cbRememberPassword, 3, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    v->addLayout(g, 1);

    btLogin = new TActionButton("btLogin", page);
    btLogin->Bind(Action("aLogin"));
    btLogin->setProperty("role", "primary");
    btGuestLogin = new TActionButton("btGuestLogin", page);
    btGuestLogin->Bind(Action("aGuestLogin"));
    btExit1 = new TActionButton("btExit1", page);
    btExit1->Bind(Action("aExit"));
    btProxy = new TActionButton("btProxy", page);
    btProxy->Bind(Action("aProxyShowHide"));
    btProxy->setProperty("role", "flat");
    v->addWidget(ButtonBar(1, page, {btProxy}, {btGuestLogin, btLogin, btExit1}));

    setTabOrder(eHost, btDetermineHost);
    setTabOrder(btDetermineHost, cbUserName);
    setTabOrder(cbUserName, ePassword);
    setTabOrder(ePassword, cbRememberPassword);
    setTabOrder(cbRememberPassword, btLogin);
    setTabOrder(btLogin, btGuestLogin);
    setTabOrder(btGuestLogin, btExit1);
    setTabOrder(btExit1, btProxy);
    return page;
}

QWidget* TFormLogon::BuildStep2() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(2, "tsStep2", "Step 2", "Logon to server", v);

    auto* body = BodyLayout(20, 10, 10);
    lStep2Info = Label("lStep2Info", QString(), page);
    lStep2Info->setProperty("role", "status");
    body->addWidget(lStep2Info);
    lStep2ErrorInfo = Label("lStep2ErrorInfo", QString(), page);
    lStep2ErrorInfo->setProperty("role", "detail");
    lStep2ErrorInfo->setWordWrap(true);
    lStep2ErrorInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lStep2ErrorInfo->setMinimumHeight(96);
    body->addWidget(lStep2ErrorInfo, 1);
    v->addLayout(body, 1);

    btBack = new TActionButton("btBack", page);
    btBack->Bind(Action("aBack"));
    btExit2 = new TActionButton("btExit2", page);
    btExit2->Bind(Action("aExit"));
    btNextCancel = new TActionButton("btNextCancel", page);
    btNextCancel->Bind(Action("aNext"));
    btNextCancel->setProperty("role", "primary");
    v->addWidget(ButtonBar(2, page, {}, {btBack, btNextCancel, btExit2}));
    return page;
}

QWidget* TFormLogon::BuildNeedUpdate() {
    QVBoxLayout* v = nullptr;
    auto* page = NewPage(3, "tsNeedUpdate", "Error", "Incorrect KEP version", v);

    auto* body = BodyLayout(14, 14, 4);
    auto* lOld = Label("lUpdTextOld",
                       "You are currently using an old version of this Game which is no longer supported.",
                       page);
    lOld->setWordWrap(true);
    auto* lNewer = Label("lUpdTextNewer",
                         "There is a newer version of this Game for you to download.  Please visit:", page);
    lNewer->setWordWrap(true);
    JvLinkLabel1 = new TLinkLabel("JvLinkLabel1", page);
    JvLinkLabel1->SetAddress(QString::fromStdString(FContext.Profile.WebSite));
    JvLinkLabel1->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    connect(JvLinkLabel1, &TLinkLabel::LinkClick, this, [this] { JvLinkLabel1LinkClick(); });
    lUpdTextEnd = Label("lUpdTextEnd", "to download the latest version %.1f.", page);
    for (QWidget* w : {static_cast<QWidget*>(lOld), static_cast<QWidget*>(lNewer),
                       static_cast<QWidget*>(JvLinkLabel1), static_cast<QWidget*>(lUpdTextEnd)})
        w->setProperty("role", "updateText");
    body->addWidget(lOld);
    body->addSpacing(6);
    body->addWidget(lNewer);
    body->addWidget(JvLinkLabel1, 0, Qt::AlignLeft);
    body->addWidget(lUpdTextEnd);
    body->addSpacing(8);
    body->addStretch(1);
    // Panel1 at its design size in a thin frame, centred under the texts.
    auto* frame = new QWidget(page);
    frame->setObjectName("pAnimation");
    frame->setProperty("role", "animation");
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* inFrame = new QHBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    Panel1 = new TUpdateAnimation(FContext.Look, frame);
    inFrame->addWidget(Panel1);
    body->addWidget(frame, 0, Qt::AlignHCenter);
    body->addStretch(1);
    v->addLayout(body, 1);
    return page;
}

} // namespace kep::ui
