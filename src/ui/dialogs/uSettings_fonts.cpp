// The "Fonts" page: the two chat fonts and the seven line colours.
#include "ui/dialogs/uSettings_fonts.h"

#include "ui/dialogs/uSettings_swatch.h"
#include "ui/uColors.h"
#include "ui/look/uSkinStyle.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"
#include "ui/widgets/uFonts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kep::ui {

namespace {

// The largest size the font edits draw a font in, so a huge font still fits its line.
constexpr int kMaxShownPointSize = 14;

// Right-aligned, so the captions end next to their fields in the grid's second column.
QLabel* FieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Each line colour's swatch and its place in the store: loading and storing walk the same list.
const std::pair<TColorSwatch * TSettingsFontsPage::*, TColor TUserProfile::*>
    TSettingsFontsPage::kSwatchColors[7] = {
        {&TSettingsFontsPage::tFontColorJoin, &TUserProfile::JoinLeaveColor},
        {&TSettingsFontsPage::tFontColorServer, &TUserProfile::ServerColor},
        {&TSettingsFontsPage::tFontColorErrors, &TUserProfile::ErrorsColor},
        {&TSettingsFontsPage::tFontColorTo, &TUserProfile::PrivateToColor},
        {&TSettingsFontsPage::tFontColorFrom, &TUserProfile::PrivateFromColor},
        {&TSettingsFontsPage::tFontColorAway, &TUserProfile::AwayColor},
        {&TSettingsFontsPage::tFontColorMe, &TUserProfile::MeColor}};

// Builds one grid from two row helpers, one for a font with its colour, one for a single line
// colour. The controls stay without values until Load.
TSettingsFontsPage::TSettingsFontsPage(TUiContext& context) : FContext(context) {
    QWidget* page = this;
    page->setObjectName("tsFonts");
    page->setAccessibleName("Fonts");
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(12, 8, 12, 12);

    auto* gbFonts = new QGroupBox(" Fonts ", page);
    gbFonts->setObjectName("gbFonts");
    gbFonts->setAccessibleName("Fonts");
    auto* grid = new QGridLayout(gbFonts);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    // Shared by both helpers through their captures: each call fills the current row and moves on.
    // The fonts take rows 0 and 1, a spacer row 2 and the seven colours rows 3 to 9.
    int row = 0;

    // The last three parameters are references to member pointers, which the helper sets. The
    // swatch's caption is derived from the row's: "Chat font:" becomes "Chat font color:".
    const auto fontRow = [&](const QString& caption, const QString& editName,
                             const QString& swatchName, const QString& buttonName, QLineEdit*& edit,
                             TColorSwatch*& swatch, QPushButton*& button) {
        auto* label = FieldLabel(caption, gbFonts);
        edit = new QLineEdit(gbFonts);
        edit->setObjectName(editName);
        edit->setAccessibleName(caption);
        edit->setReadOnly(true);
        edit->setMinimumHeight(28);
        label->setBuddy(edit);
        button = new QPushButton("Select", gbFonts);
        button->setObjectName(buttonName);
        button->setAccessibleName("Select");
        button->setAutoDefault(false);
        // The font dialog has no colour: the font's colour has its own swatch.
        swatch = AddSwatch(swatchName, QString(caption).replace(":", " color:"));
        // AddSwatch returns a swatch without a parent, so it is given one here.
        swatch->setParent(gbFonts);
        swatch->setMinimumWidth(110);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(swatch, row, 2);
        grid->addWidget(button, row, 3);
        ++row;
    };
    fontRow("Chat font:", "eFontChat", "tFontColorChat", "btFontChat", eFontChat, tFontColorChat,
            btFontChat);
    fontRow("Users list font:", "eFontUserslist", "tFontColorUserslist", "btFontUserslist",
            eFontUserslist, tFontColorUserslist, btFontUserslist);
    // The member font is passed by reference, so a choice changes the page's copy and reaches the
    // profile only through Store.
    connect(btFontChat, &QPushButton::clicked, this,
            [this] { Guard([this] { ChooseFont(eFontChat, FChatFont); }); });
    connect(btFontUserslist, &QPushButton::clicked, this,
            [this] { Guard([this] { ChooseFont(eFontUserslist, FUsersListFont); }); });
    grid->setRowMinimumHeight(row++, 6);

    const auto swatchRow = [&](const QString& caption, const QString& name) {
        auto* label = FieldLabel(caption, gbFonts);
        TColorSwatch* swatch = AddSwatch(name, caption);
        swatch->setParent(gbFonts);
        grid->addWidget(label, row, 0);
        grid->addWidget(swatch, row, 1);
        // Says when the skin's text colour stands in for a colour that would not read.
        auto* note = new QLabel("too faint on this skin: the skin's text colour is used", gbFonts);
        // ShowSwatchNote finds the label by this name, for example "tFontColorJoinNote" for the
        // swatch "tFontColorJoin". Changing the suffix in one place only would keep the note
        // hidden for good.
        note->setObjectName(name + "Note");
        note->setAccessibleName(note->text());
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->hide();
        grid->addWidget(note, row, 3);
        ++row;
        return swatch;
    };
    tFontColorJoin = swatchRow("Join/Leave font color:", "tFontColorJoin");
    tFontColorServer = swatchRow("[Server] msg font color:", "tFontColorServer");
    tFontColorErrors = swatchRow("Errors font color:", "tFontColorErrors");
    tFontColorTo = swatchRow("Private 'to' font color:", "tFontColorTo");
    tFontColorFrom = swatchRow("Private 'from' font color:", "tFontColorFrom");
    tFontColorAway = swatchRow("Away font color:", "tFontColorAway");
    tFontColorMe = swatchRow("/me font color:", "tFontColorMe");
    cbFontMeItalic = new QCheckBox("italic", gbFonts);
    cbFontMeItalic->setObjectName("cbFontMeItalic");
    cbFontMeItalic->setAccessibleName("italic");
    // swatchRow has already moved on to row 10, so row - 1 is 9, the row of the /me colour; column
    // 2 is free there.
    grid->addWidget(cbFontMeItalic, row - 1, 2);

    outer->addWidget(gbFonts);
    outer->addStretch(1);
}

// Fills the controls from the profile and then takes the result as the baseline for Changed.
void TSettingsFontsPage::Load(const TUserProfile& p) {
    FChatFont = p.ChatFont;
    FUsersListFont = p.UsersListFont;
    ShowFont(eFontChat, FChatFont);
    ShowFont(eFontUserslist, FUsersListFont);
    // The fonts carry their colour inside the font record, so these two swatches are filled apart
    // from the list of line colours.
    for (auto [swatch, font] :
         {std::pair{tFontColorChat, &FChatFont}, std::pair{tFontColorUserslist, &FUsersListFont}}) {
        swatch->SetColor(ToQColor(font->Color));
        swatch->ShowColorName();
    }

    for (const auto& [swatch, colour] : kSwatchColors) {
        (this->*swatch)->SetColor(ToQColor(p.*colour));
        (this->*swatch)->ShowColorName();
        // Whether a colour reads well depends on the skin, so the note is decided anew at each
        // load.
        ShowSwatchNote(this->*swatch);
    }
    cbFontMeItalic->setChecked(p.MeItalic);
    // Read back from the controls and not copied from the profile: both sides of the later
    // comparison have then gone through the same colour conversions, and a rounding there can't
    // look like a change.
    FLoaded = Values();
}

// Gathers what the page shows now. Font name and size come from the page's copies, but their Color
// is overwritten from the swatches, because that is where the player picks it.
TSettingsFontsPage::TValues TSettingsFontsPage::Values() const {
    TValues v;
    v.ChatFont = FChatFont;
    v.ChatFont.Color = FromQColor(tFontColorChat->Color());
    v.UsersListFont = FUsersListFont;
    v.UsersListFont.Color = FromQColor(tFontColorUserslist->Color());
    // Index i stands for entry i of kSwatchColors both here and in Store; the two loops must keep
    // the same order.
    for (std::size_t i = 0; i < v.Colours.size(); ++i)
        v.Colours[i] = FromQColor((this->*kSwatchColors[i].first)->Color());
    v.MeItalic = cbFontMeItalic->isChecked();
    return v;
}

// Writes all values, changed or not. The baseline isn't renewed, so Changed still compares with
// the last Load.
void TSettingsFontsPage::Store(TUserProfile& p) {
    const TValues v = Values();
    p.ChatFont = v.ChatFont;
    p.UsersListFont = v.UsersListFont;
    for (std::size_t i = 0; i < v.Colours.size(); ++i) p.*kSwatchColors[i].second = v.Colours[i];
    p.MeItalic = v.MeItalic;
}

// Compares values, not clicks: a colour changed and then set back counts as unchanged.
bool TSettingsFontsPage::Changed() const { return Values() != FLoaded; }

// Connects the click and leaves placing the swatch to the caller. The pointer is captured by
// value, as the local variable is gone when the click comes.
TColorSwatch* TSettingsFontsPage::AddSwatch(const QString& name, const QString& caption) {
    auto* swatch = new TColorSwatch(name, caption);
    connect(swatch, &TColorSwatch::clicked, this,
            [this, swatch] { Guard([this, swatch] { SwatchClick(swatch); }); });
    return swatch;
}

// Only the drawn copy is limited: a 20 point font is shown at 14, a 10 point one at 10, while the
// stored font keeps its size.
void TSettingsFontsPage::ShowFont(QLineEdit* edit, const TFont& font) {
    QFont shown = ToQFont(font);
    shown.setPointSize(std::min(shown.pointSize(), kMaxShownPointSize));
    edit->setFont(shown);
    edit->setText(QString::fromStdString(font.Name));
    // A name too long for the field then shows its beginning and not its end.
    edit->setCursorPosition(0);
}

void TSettingsFontsPage::ChooseFont(QLineEdit* edit, TFont& font) {
    const auto chosen = FContext.Prompts.ChooseFont(window(), ToQFont(font));
    // No choice means the dialog was cancelled: font and field stay as they were.
    if (!chosen) return;
    // The previous font is passed along with the choice, since the Qt font has no colour to give.
    font = FromQFont(*chosen, font);
    ShowFont(edit, font);
}

void TSettingsFontsPage::SwatchClick(TColorSwatch* swatch) {
    const auto chosen = FContext.Prompts.ChooseColor(window(), swatch->Color());
    // A cancelled dialog and an invalid colour are treated alike: the swatch keeps its colour.
    if (!chosen || !chosen->isValid()) return;
    // Brings a colour picked in another model, such as HSV, to RGB before it is kept.
    swatch->SetColor(chosen->toRgb());
    swatch->ShowColorName();
    ShowSwatchNote(swatch);
}

// Shows or hides the hint beside a swatch. It runs after each load and each pick, so the hint
// follows the colour on display.
void TSettingsFontsPage::ShowSwatchNote(TColorSwatch* swatch) {
    auto* note = swatch->parentWidget()
                     ? swatch->parentWidget()->findChild<QLabel*>(swatch->objectName() + "Note")
                     : nullptr;
    // The two font colour swatches have no such label, so for them a click ends here without
    // effect.
    if (!note) return;
    // The away colour is judged against its own default, the other line colours against 0.
    const TColor standard = swatch == tFontColorAway ? kDefaultAwayColor : 0;
    note->setVisible(
        PlayerColourReplaced(SkinColors(FContext.Profile), FromQColor(swatch->Color()), standard));
}

}  // namespace kep::ui
