// The wizard's life: creation with the single-instance check, first activation, showing,
// closing and destruction with the exit sound.
#include "ui/logon/uFormLogon.h"
#include "ui/logon/uFormLogon_ui.h"

#include "engine/uKepClientEngine.h"
#include "sound/uSounds.h"
#include "ui/logon/uOneInstance.h"
#include "ui/logon/uActionButton.h"
#include "ui/look/uLogonStyle.h"
#include "ui/logon/uUpdateAnimation.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"
#include "ui/widgets/uCentreOnScreen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace kep::ui {

namespace {
constexpr int kActivationFallbackMs = 500;

// A line edit lays its empty text out once in the program's default font before it takes
// its own: with the wizard's font as the default while its pages are made, no font is
// loaded for that alone.
class TDefaultFontScope {
public:
    explicit TDefaultFontScope(const QFont& font) : FOld(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~TDefaultFontScope() { QApplication::setFont(FOld); }
    TDefaultFontScope(const TDefaultFontScope&) = delete;
    TDefaultFontScope& operator=(const TDefaultFontScope&) = delete;

private:
    QFont FOld;
};
}  // namespace

TFormLogon::TFormLogon(TUiContext& context, QWidget* parent, const QString& instanceName)
    : QWidget(parent, Qt::Window), FContext(context), FUi(std::make_unique<TFormLogonUi>()) {
    FormCreate(instanceName);
}

TFormLogon::~TFormLogon() { FormDestroy(); }

void TFormLogon::FormCreate(const QString& instanceName) {
    setObjectName("FormLogon");
    setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                       ? QStringLiteral("Zumvo")
                       : QApplication::applicationDisplayName());
    setAttribute(Qt::WA_StyledBackground);

    // The guard first: a second copy shows nothing but the error box.
    FSingleInstance = new TOneInstance(
        this, instanceName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                     : instanceName);
    FSingleInstance->InformUser = true;
    FSingleInstance->RaisePriorInstance = true;
    FSingleInstance->OnError = [this](const QString& text) {
        FContext.Prompts.Error(nullptr, text);
    };
    FSingleInstance->OnWarning = [this](const QString& text) {
        FContext.Prompts.Message(nullptr, text);
    };
    FSingleInstance->OnRaiseRequest = [this] { RaisePriorInstance(); };
    FTerminated = FSingleInstance->Check() && FSingleInstance->Terminate;

    // Whatever waits (a retrieval, a logon) keeps this window painting, whichever window
    // borrowed the event in between.
    FWorkHold =
        FContext.Engine.OnWork.Subscribe([](TKepClient*, int, int64_t) { ProcessMessages(); });

    FStyle = new TLogonStyle(SkinColors(FContext.Profile), this);
    FStyle->Apply(this);
    BuildActions();
    const TDefaultFontScope pagesFont(font());
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    FUi->pcSteps = new QStackedWidget(this);
    FUi->pcSteps->setObjectName("pcSteps");
    // The first paint shows the retrieval page; the others follow at the first activation
    // (BuildLaterSteps) and the update page when it is needed.
    FUi->pcSteps->addWidget(BuildStep0());
    v->addWidget(FUi->pcSteps);
    FStyle->Apply(FUi->pcSteps);
    // A skin chosen later in the settings reaches the wizard too, before it shows again.
    FContext.Look.Style().SetColors(SkinColors(FContext.Profile));
    FContext.Look.Style().AttachOwn(this, [this](const TSkinStyle& skin) {
        const TSkinColors& c = skin.Colors();
        const TLogonColors& now = FStyle->Colors();
        if (now.Panel == c.Panel && now.Content == c.Content && now.Text == c.Text &&
            now.Text2 == c.Text2)
            return;
        TLogonStyle* old = FStyle;
        FStyle = new TLogonStyle(c, this);
        FStyle->Apply(this);
        if (FUi->pcSteps->count() > stStep1) PaintHostArrow(FStyle->Colors().Text);
        delete old;
    });

    resize(kDesignWidth, kDesignHeight);
    // Never larger than at creation; smaller is fine.
    setMaximumSize(size());
    // The first window a player sees: in the middle of the screen, whatever manages it.
    CentreOnScreen(*this);
}

void TFormLogon::BuildLaterSteps() {
    if (FUi->pcSteps->count() > stStep1) return;
    const TDefaultFontScope pagesFont(font());
    FUi->pcSteps->addWidget(BuildStep1());
    FUi->pcSteps->addWidget(BuildStep2());
    FStyle->Apply(FUi->pcSteps);
    PaintHostArrow(FStyle->Colors().Text);
}

void TFormLogon::FormActivate() {
    if (!FFirstActivation || FDestroying) return;
    FFirstActivation = false;
    BuildLaterSteps();
    // After the first paint: decoding the icon in all its sizes is not needed to show it.
    setWindowIcon(FContext.Look.AppIcon());
    Guard([this] { ShowWizard(); });
}

void TFormLogon::FormDestroy() {
    FDestroying = true;
    FLogonShowing = false;
    if (FUi->Panel1) FUi->Panel1->Stop();
    delete FMainForm.data();
    FMainForm = nullptr;
    delete FSingleInstance;  // a later copy asks the first one to come forward here
    FSingleInstance = nullptr;
    if (FExitSound)
        GuardSound(
            [this] { WaitForSoundEnd(FExitSound, FContext.Clock, [] { ProcessMessages(); }); });
    FExitSound = nullptr;
    GuardSound([] { CloseSound(); });
}

void TFormLogon::HideWizard() { hide(); }

void TFormLogon::CloseWizard() { close(); }

void TFormLogon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first activation follows the first paint (paintEvent), so the window is on
    // screen while the servers are looked up; this is for a window that is never painted
    // (covered, on a screen that does not draw).
    if (FFirstActivation)
        QTimer::singleShot(kActivationFallbackMs, this, [this] { FormActivate(); });
}

void TFormLogon::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    if (FFirstPaint) {
        FFirstPaint = false;
        // The pages and their controls paint after this window's background: the first frame
        // is whole once this paint has returned.
        QTimer::singleShot(0, this, [this] { emit FirstPainted(); });
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TFormLogon::closeEvent(QCloseEvent* event) {
    // A logon or retrieval waiting inside this close ends at once.
    GuardQuiet([this] { FContext.Engine.SetStopRequested(true); });
    event->accept();
    emit Closed();
}

bool TFormLogon::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // An Alt key is a shortcut or nothing: while its action is off (a retrieval waits) it
    // must not type its letter into the name or the password.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty())
        return true;
    if (watched == static_cast<QObject*>(FUi->ePassword) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        Action("aLogin")->trigger();
        return true;  // swallowed
    }
    return QWidget::eventFilter(watched, event);
}

void TFormLogon::QuitProgram() {
    if (FQuitting) return;
    FQuitting = true;
    // A dialog's own loop must end before the window under it closes: the quit follows
    // once the handler that cancelled them has returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    QTimer::singleShot(0, this, [this] {
        TKepClient& engine = FContext.Engine;
        if (FMainForm && FMainForm->isVisible()) {
            GuardQuiet([&] {
                if (engine.IsConnected() && engine.LoggedOn()) engine.Logout();
            });
            FMainForm->close();  // its Exit
        } else {
            aExitExecute();
        }
    });
}

TUpdateAnimation* TFormLogon::Animation() const { return FUi->Panel1; }

QAction* TFormLogon::Action(const QString& name) const {
    const auto it = FActions.find(name);
    return it != FActions.end() ? it->second : nullptr;
}

void TFormLogon::RaisePriorInstance() {
    QWidget* window = this;
    if (!isVisible() && FMainForm && FMainForm->isVisible()) window = FMainForm;
    const auto bringForward = [](QWidget* w) {
        if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    };
    if (window->isVisible()) bringForward(window);
    if (QWidget* popup = QApplication::activeModalWidget(); popup && popup != window)
        bringForward(popup);
}

void TFormLogon::ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace kep::ui
