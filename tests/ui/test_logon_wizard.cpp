// The logon wizard over a real engine, the test game peer and a local web server: server
// retrieval, member and guest logons, their failures, the hand-over to the main window and
// the way back.
#include "LogonFixture.h"

#include "ui/logon/uUpdateAnimation.h"
#include "ui/main/uMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace kep::test {
namespace {

using Wizard = LogonFixture;

TEST_F(Wizard, ServersFoundLeadToStepOneWithTheHost) {
    Open();
    EXPECT_EQ(Page(), ui::TFormLogon::stStep1);
    EXPECT_EQ(Heading(1), "Step 1");
    EXPECT_EQ(SubHeading(1), "Enter login information");
    auto* host = Find<QComboBox>("eHost");
    EXPECT_TRUE(host->isEnabled());
    EXPECT_FALSE(host->isEditable());
    EXPECT_EQ(host->count(), 1);
    EXPECT_EQ(host->currentText(), "KEP Server 1");
    // The tag is 1 with a host found and 0 when none is, as the next test shows.
    EXPECT_EQ(wizard->HostTag(), 1);
    EXPECT_EQ(web.RequestCount("/hostsa.txt"), 1u);
    // The port was not set by the test: it has to come out of the served list, which names the
    // test peer.
    EXPECT_EQ(engine->ServerPort(), peer.Port());
    EXPECT_TRUE(wizard->LogonShowing());

    // Captions, shortcuts and names for keyboard users and automation.
    struct TExpect {
        const char* Button;
        const char* Caption;
        QKeySequence Shortcut;
    };
    const TExpect buttons[] = {
        {"btLogin", "&Login", QKeySequence("Alt+L")},
        {"btGuestLogin", "&Free Guest Access", QKeySequence("Alt+F")},
        {"btProxy", "&Proxy settings", QKeySequence("Alt+P")},
        {"btExit1", "E&xit", QKeySequence("Alt+X")},
    };
    for (const TExpect& b : buttons) {
        EXPECT_EQ(Button(b.Button)->text(), b.Caption);
        EXPECT_EQ(Button(b.Button)->shortcut(), b.Shortcut) << b.Button;
        EXPECT_FALSE(Button(b.Button)->accessibleName().isEmpty());
    }
    EXPECT_EQ(Find<QToolButton>("btDetermineHost")->accessibleName(), "Refresh");
    // Walks the whole widget tree, so a control added later without a name fails here without a
    // new line in the test.
    for (QWidget* w : wizard->findChildren<QWidget*>()) {
        // Leaves out what the keyboard cannot reach, and widgets that belong to another window,
        // such as a combo box's popup.
        if (!w->focusPolicy() || w->window() != wizard.get()) continue;
        // The line edit inside an editable combo box is Qt's own child; the names are asked of the
        // combo box around it.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    Shot(*wizard, "logon_step1");
}

TEST_F(Wizard, UnavailableServerListShowsTheFailureAndTheArrowRetries) {
    // Only the first request fails, so the retry further down finds the list without the test
    // having to serve it again.
    web.Fail("/hostsa.txt", 1, 404);
    Open();
    EXPECT_EQ(Page(), ui::TFormLogon::stStep1);
    EXPECT_EQ(Heading(1), "Unable to find game servers");
    EXPECT_EQ(SubHeading(1), "Click the black host arrow to retry");
    EXPECT_EQ(Text("lStep0Info"), "Error retreiving KEP address! - Try clicking retry");
    auto* host = Find<QComboBox>("eHost");
    EXPECT_FALSE(host->isEnabled());
    EXPECT_EQ(host->currentText(), "Unable to locate a server");
    EXPECT_EQ(Button("btStep0")->text(), "Retry");
    EXPECT_EQ(wizard->HostTag(), 0);
    Shot(*wizard, "logon_step1_unavailable");

    // The list is back: the black arrow finds it.
    QTest::mouseClick(Find<QToolButton>("btDetermineHost"), Qt::LeftButton);
    // No wait is needed: the retrieval has finished by the time the click returns.
    EXPECT_EQ(Heading(1), "Step 1");
    EXPECT_EQ(host->currentText(), "KEP Server 1");
    EXPECT_TRUE(host->isEnabled());
    EXPECT_EQ(web.RequestCount("/hostsa.txt"), 2u);
}

TEST_F(Wizard, ProxySettingsPageEditsAndRetriesWithTheNewSettings) {
    // Changed before Open() so the page has stored values to show. UseProxy stays off, because the
    // first retrieval would otherwise go to a host that does not exist.
    TKepProxySettings proxy = engine->ProxySettings();
    proxy.UseProxy = false;
    proxy.ProxyServer = "proxy.local";
    proxy.ProxyPort = 3128;
    engine->SetProxySettings(proxy);
    Open();
    Click("btProxy");
    EXPECT_EQ(Page(), ui::TFormLogon::stStep0);
    EXPECT_EQ(Heading(0), "Starting");
    EXPECT_EQ(Button("btStep0")->text(), "Continue");
    EXPECT_TRUE(Button("btStep0")->isEnabled());
    auto* server = Find<QLineEdit>("eProxyserver");
    auto* port = Find<QLineEdit>("eProxyPort");
    EXPECT_EQ(server->text(), "proxy.local");
    EXPECT_EQ(port->text(), "3128");
    // The fields follow "Use proxy".
    EXPECT_FALSE(server->isEnabled());
    // This click only shows that the fields follow the box. It is undone before Continue, which
    // would otherwise send the retrieval through the proxy.
    Find<QCheckBox>("cbUseProxy")->click();
    EXPECT_TRUE(server->isEnabled());
    EXPECT_TRUE(Find<QLabel>("lProxyNote")->isEnabled());
    Shot(*wizard, "logon_step0");

    // Continue stores the fields first; a port that is not a number becomes 0. The proxy
    // is switched off again so the retrieval goes straight to the list.
    port->setText("80a");
    Find<QLineEdit>("eProxyUsername")->setText("ann");
    Find<QCheckBox>("cbUseProxy")->click();
    Click("btStep0");
    // "80a" is not read as 80: a port with any stray character counts as no number and is stored
    // as 0.
    EXPECT_EQ(engine->ProxySettings().ProxyPort, 0);
    EXPECT_EQ(engine->ProxySettings().ProxyUsername, "ann");
    EXPECT_FALSE(engine->ProxySettings().UseProxy);
    EXPECT_EQ(Page(), ui::TFormLogon::stStep1);
    // One request came from Open() and one from Continue, so the button retrieves again and does
    // not just turn the page.
    EXPECT_EQ(web.RequestCount("/hostsa.txt"), 2u);
}

TEST_F(Wizard, ClientVersionDecidesBetweenStepOneAndTheUpdateNotice) {
    struct TCase {
        const char* Version;
        bool Update;
        const char* Text;
    };
    // The served version decides: 1.5 lets this client in, while 1.6 asks for the update and
    // appears in the text.
    const TCase cases[] = {{"1.5", false, ""},
                           {"1.6", true, "to download the latest version 1.6."}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        // Must come before Open(), which retrieves the list and picks the page from it.
        ServeList(c.Version);
        Open();
        EXPECT_EQ(Page(), c.Update ? ui::TFormLogon::stNeedUpdate : ui::TFormLogon::stStep1);
        EXPECT_EQ(wizard->ActionsSuspended(), c.Update);
        if (c.Update) {
            EXPECT_EQ(Heading(3), "Error");
            EXPECT_EQ(SubHeading(3), "Incorrect KEP version");
            EXPECT_EQ(Text("lUpdTextEnd"), c.Text);
            EXPECT_EQ(Text("JvLinkLabel1"), "https://zumvo.example/get");
            // No button or shortcut does anything any more.
            for (const char* name :
                 {"aLogin", "aGuestLogin", "aExit", "aProxyShowHide", "aToStep1"})
                EXPECT_FALSE(wizard->Action(name)->isEnabled()) << name;
            for (const char* name : {"btLogin", "btExit1", "btExit0", "btStep0", "btBack"})
                EXPECT_FALSE(Button(name)->isEnabled()) << name;
            // Qt delivers shortcuts only to the active window. Without this the keys below would
            // do nothing anyway and the checks would prove nothing.
            ActivateWizard();
            QTest::keyClick(wizard.get(), Qt::Key_X, Qt::AltModifier);
            QTest::keyClick(wizard.get(), Qt::Key_L, Qt::AltModifier);
            // A shortcut presses its button at once (the click follows on a timer) and triggers
            // an action at once; what the keys posted runs before looking.
            QCoreApplication::processEvents();
            for (const char* name : {"btLogin", "btExit1", "btExit0"})
                EXPECT_FALSE(Button(name)->isDown()) << name << " was pressed";
            EXPECT_TRUE(wizard->isVisible());
            // Alt+L must not have started a logon: no command has reached the peer.
            EXPECT_EQ(peer.CommandCount(), 0u);
            // The link still works.
            QTest::mouseClick(Find<QLabel>("JvLinkLabel1"), Qt::LeftButton);
            ASSERT_EQ(prompts.OpenedUrls.size(), 1u);
            EXPECT_EQ(prompts.OpenedUrls[0].toString(), "https://zumvo.example/get");
            EXPECT_TRUE(wizard->Animation()->Running());
            EXPECT_EQ(wizard->Animation()->Interval(), ui::TUpdateAnimation::kStepMs);
            // A few steps for the picture, taken by hand so that the shot is the same every run.
            wizard->Animation()->Stop();
            for (int i = 0; i < 3; ++i) wizard->Animation()->Step();
            Shot(*wizard, "logon_update");
        }
        // The next case needs a wizard that retrieves its own list, and this one is stuck on the
        // update page with its actions suspended.
        wizard.reset();
    }
}

TEST_F(Wizard, GuestLogonOpensTheMainWindowByItself) {
    Open();
    // The blanks around the name are there on purpose: the request must carry it without them.
    Find<QComboBox>("cbUserName")->setCurrentText("  Guesty ");
    Click("btGuestLogin");
    ASSERT_NE(wizard->MainForm(), nullptr);
    EXPECT_TRUE(wizard->MainForm()->isVisible());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->LogonShowing());
    // The progress page keeps its last texts although the wizard is hidden by now, so they can
    // still be read.
    EXPECT_EQ(Text("lStep2Info"), "Guest Account login successful!");
    EXPECT_EQ(Text("lStep2ErrorInfo"), "Loading KEP client...");
    // The peer's handler writes lastRequest, so it is read under the same lock.
    std::lock_guard lock(peerLock);
    EXPECT_EQ(lastRequest.AccountKind, kLogonGuest);
    EXPECT_EQ(lastRequest.UserName, "Guesty");  // trimmed
}

// With its action off (a retrieval waits), Alt+F types no "f" into the name or password.
TEST_F(Wizard, AnAltKeyWhoseActionIsOffTypesNothing) {
    Open();
    auto* name = Find<QComboBox>("cbUserName");
    name->setCurrentText("Pia");
    // A disabled action no longer takes its shortcut, so the key press goes on to the field that
    // has the focus. That is the case in which a letter could slip into the text.
    wizard->findChild<QAction*>("aGuestLogin")->setEnabled(false);
    QTest::keyClick(name->lineEdit(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(name->currentText(), "Pia");
    auto* password = Find<QLineEdit>("ePassword");
    QTest::keyClick(password, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(password->text().isEmpty());
    // A plain key has to get through: "Pia" becomes "Piaa". This rules out a field that passes the
    // checks above by taking no input at all.
    QTest::keyClick(name->lineEdit(), Qt::Key_A);
    EXPECT_EQ(name->currentText(), "Pia" + QString("a")) << "other keys still type";
}

TEST_F(Wizard, StaffMessageWaitsForNextWhichStoresTheLoginFields) {
    // With a message from the staff the wizard stops on the progress page. Without one it goes
    // straight to the main window, as in the guest test.
    staffMessage = "The server restarts at noon.";
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        Open();
        Find<QComboBox>("cbUserName")->setCurrentText("ann");
        Find<QLineEdit>("ePassword")->setText("s3cret");
        Find<QCheckBox>("cbRememberPassword")->setChecked(remember);
        // Enter in the password field logs on as a member.
        QTest::keyClick(Find<QLineEdit>("ePassword"), Qt::Key_Return);
        EXPECT_EQ(Page(), ui::TFormLogon::stStep2);
        EXPECT_EQ(Text("lStep2Info"), "Important KEP Staff Message:");
        EXPECT_EQ(Text("lStep2ErrorInfo"), "The server restarts at noon.");
        EXPECT_EQ(Button("btNextCancel")->text(), "Next");
        EXPECT_TRUE(Button("btNextCancel")->isEnabled());
        EXPECT_TRUE(Button("btBack")->isEnabled());
        // The logon has worked, but the main window must not exist until Next is clicked.
        EXPECT_EQ(wizard->MainForm(), nullptr);
        {
            // The lock ends with this block, so it is not held while the click on Next runs the
            // wizard again.
            std::lock_guard lock(peerLock);
            EXPECT_EQ(lastRequest.AccountKind, kLogonMember);
            EXPECT_EQ(lastRequest.Password, "s3cret");
        }
        if (remember) Shot(*wizard, "logon_step2_staff");

        Click("btNextCancel");
        ASSERT_NE(wizard->MainForm(), nullptr);
        EXPECT_TRUE(wizard->MainForm()->isVisible());
        EXPECT_EQ(profile->UserName, "ann");
        EXPECT_EQ(profile->RememberPassword, remember);
        // Without the tick the password is used for the logon but stored as empty. The second
        // round also overwrites the "s3cret" left in the profile by the first.
        EXPECT_EQ(profile->Password, remember ? "s3cret" : "");
        wizard.reset();
        // Both rounds share one engine, so the connection is ended here and the next logon starts
        // from a disconnected state.
        engine->Disconnect();
    }
}

TEST_F(Wizard, RefusedLogonLeavesOnlyBackAndExit) {
    refusal = "Invalid password for ann";
    Open();
    Find<QComboBox>("cbUserName")->setCurrentText("ann");
    Click("btLogin");
    EXPECT_EQ(Page(), ui::TFormLogon::stStep2);
    EXPECT_EQ(Text("lStep2Info"), "Could not connect to server");
    EXPECT_EQ(Text("lStep2ErrorInfo"), "Invalid password for ann");
    EXPECT_EQ(Button("btNextCancel")->text(), "Next");
    // Next has nothing to lead to after a refusal, so it keeps its caption but is off; Back and
    // Exit are the ways out.
    EXPECT_FALSE(Button("btNextCancel")->isEnabled());
    EXPECT_TRUE(Button("btBack")->isEnabled());
    EXPECT_TRUE(Button("btExit2")->isEnabled());
    // The peer did answer, so this checks that the wizard's failed logon also gives up the
    // connection.
    EXPECT_FALSE(engine->IsConnected());
    Shot(*wizard, "logon_step2_refused");

    Click("btBack");
    EXPECT_EQ(Page(), ui::TFormLogon::stStep1);
    EXPECT_EQ(Heading(1), "Step 1");
}

TEST_F(Wizard, CancelDuringALogonEndsItWithUserCancel) {
    // The peer takes the request but never answers, which keeps the logon waiting until something
    // else ends it.
    silent = true;
    Open();
    // Cancel as soon as the logon request is out, while the wizard waits for the reply.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Both conditions are needed: the request has to be out, and the button has to accept a
        // click. Until then the next tick tries again.
        if (peer.CommandCount() == 0 || !Button("btNextCancel")->isEnabled()) return;
        EXPECT_EQ(Button("btNextCancel")->text(), "&Cancel");
        EXPECT_EQ(Text("lStep2Info"), "Connecting...");
        EXPECT_FALSE(Button("btBack")->isEnabled());
        Click("btNextCancel");
        poll.stop();
    });
    poll.start();
    // Returns only once the timer has cancelled the logon, so the checks after it see the final
    // state.
    Click("btLogin");
    EXPECT_EQ(Text("lStep2Info"), "Could not connect to server");
    EXPECT_EQ(Text("lStep2ErrorInfo"), "User cancel");
    EXPECT_TRUE(Button("btBack")->isEnabled());
    EXPECT_FALSE(Button("btNextCancel")->isEnabled());
}

TEST_F(Wizard, ALostConnectionBringsTheWizardBackHeadedDisconnected) {
    profile->AutoReconnect = false;  // the window would wait and try again
    Open();
    Click("btLogin");
    ASSERT_NE(wizard->MainForm(), nullptr);
    ASSERT_TRUE(engine->IsConnected());
    peer.CloseGracefully();
    // The main window sees the lost connection on its own and hands back to the wizard.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return wizard->LogonShowing() && !wizard->MainForm(); }, 5000));
    EXPECT_FALSE(engine->IsConnected());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(wizard->LogonShowing());
    EXPECT_EQ(Page(), ui::TFormLogon::stStep1);
    // The heading replaces the usual "Step 1" and "Starting" on both pages, while the sub-heading
    // stays the normal one because a new logon is possible at once.
    EXPECT_EQ(Heading(1), "Disconnected");
    EXPECT_EQ(Heading(0), "Disconnected");
    EXPECT_EQ(SubHeading(1), "Enter login information");
    EXPECT_EQ(web.RequestCount("/hostsa.txt"), 2u);  // retrieval ran again
    Shot(*wizard, "logon_step1_disconnected");
}

TEST_F(Wizard, NeverGrowsBeyondItsDesignSize) {
    Open();
    EXPECT_EQ(wizard->size(), QSize(ui::TFormLogon::kDesignWidth, ui::TFormLogon::kDesignHeight));
    wizard->resize(800, 600);
    // The larger size is cut back to the design size in both directions, which makes the design
    // size the maximum and not just the starting size.
    EXPECT_EQ(wizard->size(), QSize(ui::TFormLogon::kDesignWidth, ui::TFormLogon::kDesignHeight));
    wizard->resize(wizard->minimumSizeHint().width(), wizard->minimumSizeHint().height());
    // Compares areas, so it is enough for one side to shrink. The design size is an upper limit,
    // not a fixed size.
    EXPECT_LT(wizard->width() * wizard->height(),
              ui::TFormLogon::kDesignWidth * ui::TFormLogon::kDesignHeight);
}

TEST_F(Wizard, EveryHeadingShowsTheWholeLogoAtItsProportions) {
    Open();
    // Taken in device-independent units, as widget sizes are, so a picture stored at a higher
    // resolution gives the same proportions.
    const QSizeF design = look.Picture("logo.bmp").deviceIndependentSize();
    ASSERT_FALSE(design.isEmpty());
    auto* steps = Find<QStackedWidget>("pcSteps");
    wizard->ShowNeedUpdate();  // the update page is built on first use
    ASSERT_EQ(steps->count(), 4);
    for (int page = 0; page < 4; ++page) {
        steps->setCurrentIndex(page);  // only the page on show is laid out
        // Layout requests are posted events. Delivering them now gives the page its real geometry;
        // without it the sizes read below could be those from before the switch.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* box = Find<QWidget>(("pHeading" + std::to_string(page)).c_str());
        auto* logo = Find<QWidget>(("imLogo" + std::to_string(page)).c_str());
        // The logo may sit deeper than directly in the box, so its corner is mapped into the box's
        // coordinates before the two are compared.
        const QRect inBox(logo->mapTo(box, QPoint()), logo->size());
        EXPECT_TRUE(box->rect().contains(inBox)) << page;
        // Widget sizes are whole pixels, so the ratio can be off a little from rounding; the
        // tolerance allows for that but not for a stretched logo.
        EXPECT_NEAR(double(logo->width()) / logo->height(), design.width() / design.height(), 0.05)
            << page;
        // the heading texts stay clear of it
        const QWidget* heading = Find<QWidget>(("lHeading" + std::to_string(page)).c_str());
        EXPECT_LE(heading->geometry().right(), inBox.left()) << page;
    }
}

TEST_F(Wizard, StoredLoginFieldsFillStepOne) {
    profile->AddLoginName("ann");
    profile->AddLoginName("bob");
    // "bob" is the second name in the list, so the check below tells the stored user name from a
    // mere first entry.
    profile->UserName = "bob";
    profile->RememberPassword = true;
    profile->Password = "pw";
    Open();
    auto* names = Find<QComboBox>("cbUserName");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), "ann");
    EXPECT_EQ(names->currentText(), "bob");
    EXPECT_TRUE(Find<QCheckBox>("cbRememberPassword")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("ePassword")->text(), "pw");
    EXPECT_EQ(Find<QLineEdit>("ePassword")->echoMode(), QLineEdit::Password);
}

TEST_F(Wizard, SkinColoursRecolourTheWizard) {
    profile->Skin = "Dusk";
    profile->PanelColor = TUserProfile::ParseColor("#30343A");
    profile->ContentColor = TUserProfile::ParseColor("#454B53");
    profile->TextColor = TUserProfile::ParseColor("#F2F2F2");
    profile->Text2Color = TUserProfile::ParseColor("#A8B0BA");
    Open();
    EXPECT_EQ(wizard->palette().color(QPalette::Window), QColor("#30343A"));
    // Every page, the late ones too, takes the skin: fields on the content colour.
    EXPECT_EQ(Find<QLineEdit>("ePassword")->palette().color(QPalette::Base), QColor("#454B53"));
    EXPECT_EQ(Find<QLabel>("lStep2Info")->palette().color(QPalette::WindowText), QColor("#F2F2F2"));
    // The heading boxes' fonts, the sub-headings too, take the text colour.
    int headings = 0;
    // Labels are found by their role property and not by name, so a heading added later is covered
    // too.
    for (QLabel* label : wizard->findChildren<QLabel*>()) {
        const QString role = label->property("role").toString();
        if (role != "headingText" && role != "subHeadingText") continue;
        ++headings;
        // foregroundRole() asks for the colour the label really paints with, whichever palette
        // role that is. QColor::name() gives lower-case digits, hence "#f2f2f2" for the "#F2F2F2"
        // set above.
        EXPECT_EQ(label->palette().color(label->foregroundRole()).name().toStdString(), "#f2f2f2")
            << label->objectName().toStdString();
    }
    // Keeps the loop from passing with nothing found. Six is a heading and a sub-heading on each
    // of three pages; the update page is built on first use and need not be there.
    EXPECT_GE(headings, 6);
    Shot(*wizard, "logon_step1_skin");
}

TEST_F(Wizard, ExitClosesTheWizard) {
    Open();
    ActivateWizard();
    bool closed = false;
    QObject::connect(wizard.get(), &ui::TFormLogon::Closed, [&] { closed = true; });
    QTest::keyClick(wizard.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }));  // a shortcut clicks after a blink
    EXPECT_FALSE(wizard->isVisible());
    // Closing the wizard also has to tell the engine to stop, so that work still running does not
    // outlast the window.
    EXPECT_TRUE(engine->StopRequested());
    EXPECT_FALSE(Button("btExit1")->isEnabled());
}

TEST_F(Wizard, ExitBeforeTheFirstActivationStillCloses) {
    // The login and progress pages are built at the first activation; an action that comes
    // first must find them all the same.
    wizard = std::make_unique<ui::TFormLogon>(*context);
    bool closed = false;
    QObject::connect(wizard.get(), &ui::TFormLogon::Closed, [&] { closed = true; });
    // Shows that the test starts from the right state: the progress page with this button has not
    // been built yet.
    EXPECT_EQ(wizard->findChild<QWidget*>("btExit2"), nullptr);
    wizard->Action("aExit")->trigger();
    // No wait here, unlike the shortcut test: triggering the action closes the wizard within the
    // call.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Button("btExit1")->isEnabled());
    // The button did not exist before the action, so finding it now shows that exiting built the
    // page and then switched it off with the rest.
    EXPECT_FALSE(Button("btExit2")->isEnabled());
}

// The update page's animation, step by step, with the look's pictures.
using UpdateAnimation = LogonFixture;

// What shows at a point of the panel: the topmost visible picture there.
QString TopAt(ui::TUpdateAnimation& panel, QPoint at) {
    // children() runs from the bottom of the stack to the top
    const QObjectList& children = panel.children();
    // Goes from the top of the stack down, so the first hit is the picture the user sees. Hidden
    // pictures are passed over, which needs the panel itself to be shown, as a child of a hidden
    // widget is never visible.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto* w = qobject_cast<const QWidget*>(*it);
        if (w && w->isVisible() && w->geometry().contains(at)) return w->objectName();
    }
    return QString();
}

// Renders at twice the pixels for the same logical size, to show the pictures as on a
// high-resolution screen.
void ShotAt2x(QWidget& widget, const std::string& name) {
    QDir().mkpath(ZUMVO_SHOTS_DIR);
    QPixmap pm(widget.size() * 2);
    // Set before rendering: it makes the painter work in logical units, so the widget fills the
    // doubled pixmap instead of one quarter of it.
    pm.setDevicePixelRatio(2);
    widget.render(&pm);
    // The name is joined to the folder with no separator, so ZUMVO_SHOTS_DIR has to end with a
    // slash.
    pm.save(QString::fromStdString(std::string(ZUMVO_SHOTS_DIR) + name + ".png"));
}

TEST_F(UpdateAnimation, PicturesSitWhereTheLookPlacesThemInsideThePanel) {
    ui::TUpdateAnimation panel(look);
    EXPECT_EQ(panel.size(), ui::TLook::UpdatePanelSize());
    // Pictures are numbered from 1, in Image(), in the look's tables and in the object names
    // alike.
    for (int i = 1; i <= 6; ++i) {
        const QWidget* image = panel.Image(i);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->objectName(), QStringLiteral("Image%1").arg(i));
        EXPECT_EQ(image->pos(), ui::TLook::UpdatePicturePlace(i)) << i;
        // drawn at its design size, not at the pixel size of its picture
        EXPECT_EQ(image->size(), look.UpdatePicture(i).deviceIndependentSize().toSize()) << i;
        EXPECT_TRUE(panel.rect().contains(image->geometry())) << i;
    }
    // Needed before the visibility checks: in a hidden panel every picture counts as not visible,
    // so the first check would pass for no reason and the second would fail.
    panel.show();
    for (int i : {1, 5, 6}) EXPECT_FALSE(panel.Image(i)->isVisible()) << i;
    EXPECT_TRUE(panel.Image(3)->isVisible());
}

TEST_F(UpdateAnimation, EachPassFollowsThePathThenFillsOneMoreScreen) {
    ui::TUpdateAnimation panel(look);
    panel.show();
    const auto& path = ui::TUpdateAnimation::PassPositions();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), QPoint(20, 62));
    EXPECT_EQ(path.back(), QPoint(300, 58));
    // diagonal up to (44, 38), along the top, (240, 38) twice, diagonal down
    EXPECT_EQ(path[6], QPoint(44, 38));
    EXPECT_EQ(std::count(path.begin(), path.end(), QPoint(240, 38)), 2);
    // Every move goes 4 to the right, and the only rest is at (240, 38). From x = 20 to x = 300
    // that makes 70 moves and one rest, so the path has 72 positions.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const QPoint d = path[i] - path[i - 1];
        const bool rest = d.isNull() && path[i] == QPoint(240, 38);
        EXPECT_TRUE(rest || d == QPoint(4, -4) || d == QPoint(4, 0) || d == QPoint(4, 4)) << i;
    }

    // What one pass leaves behind: where the moving picture stops after the path, and which
    // picture then shows on the computer.
    struct TPass {
        QPoint End;
        const char* Shown;
    };
    // The stops differ from pass to pass although the path is the same. The fourth row repeats the
    // third on purpose: once the last screen is filled, further passes change nothing.
    const TPass passes[] = {{{304, 62}, "Image1"},
                            {{302, 60}, "Image6"},
                            {{300, 224}, "Image5"},
                            {{300, 224}, "Image5"}};
    ui::TAnimationPicture* moving = panel.Image(2);
    for (const TPass& pass : passes) {
        for (const QPoint& at : path) {
            // Steps are taken by hand, not by the timer, so each position can be checked. The
            // first step of a pass puts the picture back at the start of the path.
            panel.Step();
            ASSERT_EQ(moving->pos(), at);
            EXPECT_EQ(panel.Interval(), ui::TUpdateAnimation::kStepMs);
        }
        // One step beyond the path ends the pass. With 72 positions this is the 73rd step: it
        // moves the picture to its stop, shows the new screen and switches the timer to the pause.
        panel.Step();
        EXPECT_EQ(moving->pos(), pass.End);
        // The longer interval lasts for one tick only; the first step of the next pass has to
        // bring kStepMs back, which the loop above checks.
        EXPECT_EQ(panel.Interval(), ui::TUpdateAnimation::kPauseMs);
        // the new screen shows on the computer, the parcel over it while it is in view
        const QPoint screen = ui::TLook::UpdatePicturePlace(1) + QPoint(3, 3);
        EXPECT_EQ(TopAt(panel, screen), pass.Shown);
        // A stop at or below the panel's height is out of view, so nothing can be found there and
        // the check is left out.
        if (pass.End.y() < panel.height()) {
            EXPECT_EQ(TopAt(panel, pass.End + QPoint(10, 10)), "Image2");
        }
        if (pass.End == QPoint(304, 62)) ShotAt2x(panel, "logon_update_pass1_2x");
    }
    ShotAt2x(panel, "logon_update_done_2x");
    // pictures once shown stay shown
    for (int i : {1, 5, 6}) EXPECT_TRUE(panel.Image(i)->isVisible()) << i;
}

}  // namespace
}  // namespace kep::test
