// The image button: glyph per state, the mask, the pushed shift, keyboard and accessibility.
#include "ui/look/uLook.h"
#include "ui/widgets/uImageButton.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kep::ui {
namespace {

// Each test reads TImageButton twice: the glyph that Shown() reports, and pixels taken from a grab
// of the window around it. The fixture builds a red host with a 20 x 10 button at (10, 10) and
// gives each state its own colours, so one pixel tells which glyph was painted or whether the mask
// let the window through. Tests then change state with events, setDown(), setEnabled() or focus
// and compare both readings. The last test works without the fixture and feeds the button the
// glyphs drawn by TLook.
constexpr QSize kSize(20, 10);

QPixmap Solid(QColor c, QSize size = kSize) {
    QPixmap pm(size);
    pm.fill(c);
    return pm;
}

// Left half one colour, right half another: shows a shift by one pixel.
QPixmap Halves(QColor left, QColor right) {
    // Columns 0 to 9 take the left colour and 10 to 19 the right, so only a sideways shift shows;
    // a vertical one leaves the picture unchanged.
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            image.setPixelColor(x, y, x < kSize.width() / 2 ? left : right);
    return QPixmap::fromImage(image);
}

// Black (drawn) everywhere but the top-left 5 x 5 (white: left out) and a grey pixel.
QPixmap TestMask() {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) image.setPixelColor(x, y, Qt::white);
    // (15, 2) lies outside the white square, so the half-strength blend can be measured apart from
    // the cut-out.
    image.setPixelColor(15, 2, QColor(128, 128, 128));
    return QPixmap::fromImage(image);
}

class LookButton : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->setFixedSize(40, 30);
        QPalette pal;
        // No glyph is plain red, so an exact red pixel means that the button painted nothing
        // there.
        pal.setColor(QPalette::Window, Qt::red);
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        button = new TImageButton("btTest", "Do the test", kSize, host.get());
        // At() adds the same 10 to both coordinates; move the button and the two must change
        // together.
        button->move(10, 10);
        button->SetGlyph(TImageButton::gActive, Solid(Qt::green));
        button->SetGlyph(TImageButton::gInactive, Solid(Qt::blue));
        // gDisabled stays unset here, because the disabled test first needs the fallback to the
        // inactive glyph.
        button->SetGlyph(TImageButton::gPushed, Halves(Qt::yellow, Qt::magenta));
        button->SetGlyph(TImageButton::gMask, TestMask());
    }
    // A pixel of the button as the window shows it (button coordinates).
    QColor At(int x, int y) { return host->grab().toImage().pixelColor(10 + x, 10 + y); }

    std::unique_ptr<QWidget> host;
    // Owned by host as its child, so it is never deleted here.
    TImageButton* button = nullptr;
};

TEST_F(LookButton, MaskLeavesOutWhiteAndBlendsGrey) {
    EXPECT_EQ(button->Shown(), TImageButton::gInactive);
    EXPECT_EQ(At(2, 2), QColor(Qt::red)) << "white mask: the window shows through";
    EXPECT_EQ(At(10, 7), QColor(Qt::blue)) << "black mask: the glyph";
    const QColor half = At(15, 2);
    // Mask value 128 lets (255 - 128) / 255, about half, of the glyph through: blue comes to about
    // 127 and the window's red to about 128. The tolerance of 3 absorbs rounding.
    EXPECT_NEAR(half.red(), 127, 3);
    EXPECT_NEAR(half.blue(), 127, 3);
}

TEST_F(LookButton, HoverLightsPressShiftsByOnePixel) {
    // The event is sent by hand, so no real pointer is needed; local (5, 5) is (15, 15) in the
    // host because the button sits at (10, 10).
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->Shown(), TImageButton::gActive);
    EXPECT_EQ(At(10, 7), QColor(Qt::green));
    button->setDown(true);
    EXPECT_EQ(button->Shown(), TImageButton::gPushed);
    // the pushed glyph's left half (yellow) ends at 9; shifted, column 10 is still yellow
    EXPECT_EQ(At(10, 7), QColor(Qt::yellow));
    // Column 11 shows source column 10, the first magenta one. No shift would fail the check
    // above, a shift of two would fail this one.
    EXPECT_EQ(At(11, 7), QColor(Qt::magenta));
    button->setDown(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->Shown(), TImageButton::gInactive);
}

TEST_F(LookButton, DisabledGlyphOrTheInactiveOneFaded) {
    button->setEnabled(false);
    EXPECT_EQ(button->Shown(), TImageButton::gInactive);
    const QColor faded = At(10, 7);
    // Plain blue has no red in it, so red above 0 proves the window is mixed in, and blue above 0
    // that the glyph is still there. The exact strength is left open.
    EXPECT_GT(faded.red(), 0) << "faded over the window";
    EXPECT_GT(faded.blue(), 0);
    EXPECT_NE(faded, QColor(Qt::blue));
    button->SetGlyph(TImageButton::gDisabled, Solid(Qt::gray));
    EXPECT_EQ(button->Shown(), TImageButton::gDisabled);
    EXPECT_EQ(At(10, 7), QColor(Qt::gray));
    EXPECT_EQ(At(2, 2), QColor(Qt::red)) << "the disabled glyph goes through the mask too";
}

TEST_F(LookButton, BlinksBetweenActiveAndInactive) {
    button->SetBlinking(true);
    EXPECT_TRUE(button->Blinking());
    // Either look may come first, so the starting one is recorded; the two waits then prove a
    // change and a return.
    const TImageButton::TGlyph first = button->Shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Shown() != first; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Shown() == first; }, 2000));
    button->SetBlinking(false);
    EXPECT_FALSE(button->Blinking());
    EXPECT_EQ(button->Shown(), TImageButton::gInactive);
}

TEST_F(LookButton, SpaceAndEnterClickHintIsTheName) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(button, Qt::Key_Return);
    // Return and Enter may click later, through the event loop, so these checks wait; the Space
    // click has to be there at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 2; }, 2000));
    QTest::keyClick(button, Qt::Key_Enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 3; }, 2000));
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::qWait(0);
    EXPECT_EQ(clicked.count(), 3) << "a disabled button does not click";

    EXPECT_EQ(button->objectName(), "btTest");
    EXPECT_EQ(button->toolTip(), "Do the test");
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Do the test");
    EXPECT_EQ(a->role(), QAccessible::Button);
}

TEST_F(LookButton, KeyboardFocusShowsTheRingAndTheActiveLook) {
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // Activating the window may already have focused the button, which would put the ring into the
    // "before" sample.
    button->clearFocus();
    const QColor before = At(10, 0);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->Shown(), TImageButton::gActive);
    const QColor ring = At(10, 0);
    EXPECT_NE(ring, before);
    EXPECT_NE(ring, QColor(Qt::green)) << "the ring is drawn over the lit glyph's edge";
    EXPECT_EQ(At(10, 5), QColor(Qt::green));
    // a mouse click gives focus without the ring
    button->clearFocus();
    button->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(At(10, 0), QColor(Qt::green));
}

TEST(LookButtonDesigned, DesignedGlyphsAreRoundedThroughTheirMask) {
    TLook look;
    QWidget host;
    host.setFixedSize(160, 40);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::red);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    // Declared after host, so it is destroyed first and leaves its parent before host deletes its
    // children.
    TImageButton b("btBack", "Return back", TLook::DesignSize("bt_back_active.bmp"), &host);
    const char* states[] = {"active", "inactive", "pushed", "mask"};
    // The index is cast to TGlyph, so the names in states must keep the order of the enum's first
    // four values.
    for (int g = 0; g < 4; ++g)
        b.SetGlyph(static_cast<TImageButton::TGlyph>(g),
                   look.Designed(QString("bt_back_%1.bmp").arg(states[g])));
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red)) << "the rounded corner is left out";
    EXPECT_NE(shot.pixelColor(67, 3), QColor(Qt::red)) << "the face is drawn";
    EXPECT_EQ(shot.size(), QSize(160, 40));
}

}  // namespace
}  // namespace kep::ui
