// The logon wizard in the one style source: a skin chosen while the program runs reaches
// the wizard too (it shows again at logout), every text readable before and after.
#include "ContrastCheck.h"
#include "LogonFixture.h"

#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

class WizardLook : public LogonFixture {};

TEST_F(WizardLook, ASkinChangeWhileRunningRecoloursTheWizard) {
    Open();
    ActivateWizard();  // the later steps are built
    EXPECT_EQ(wizard->palette().color(QPalette::Window), ui::designed::Panel);
    auto faint = UnreadableTexts(*wizard);
    EXPECT_TRUE(faint.empty()) << Describe(faint);

    const ui::TSkinColors dusk{true,
                               QColor("#2D3138"),
                               QColor("#22262C"),
                               QColor("#1C1F24"),
                               QColor("#E6E8EB"),
                               QColor("#9CA6B2"),
                               QColor("#4A4526")};
    look.Style().SetColors(dusk);
    EXPECT_EQ(wizard->palette().color(QPalette::Window), dusk.Panel);
    EXPECT_EQ(Find<QLineEdit>("ePassword")->palette().color(QPalette::Base), dusk.Content);
    faint = UnreadableTexts(*wizard);
    EXPECT_TRUE(faint.empty()) << Describe(faint);
    Shot(*wizard, "logon_after_skin_change");

    // The same colours again change nothing and keep the style the controls have.
    const QStyle* style = Find<QLineEdit>("ePassword")->style();
    look.Style().SetColors(dusk);
    EXPECT_EQ(Find<QLineEdit>("ePassword")->style(), style);
}

}  // namespace
}  // namespace kep::test
