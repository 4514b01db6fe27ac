/*
 * Shows the game's rules as scrollable, read-only text with a Close button. The texts come as
 * sections from the engine and are written into the document once, during construction, with a
 * bold heading above each body. The colours are likewise taken from the profile at that moment, so
 * a dialog opened later picks up a changed skin.
 */
#include "ui/dialogs/uHowToPlay.h"

#include "engine/uKepGameTexts.h"
#include "ui/look/uLogonStyle.h"
#include "ui/uColors.h"
#include "ui/widgets/uCentreOnScreen.h"
#include "ui/widgets/uFonts.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kep::ui {

TFormHowToPlay::TFormHowToPlay(TUiContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FContext(context) {
    const QString title = QString::fromStdString(HowToPlayTitle());
    setObjectName("FormHowToPlay");
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);
    mRules = new QTextBrowser(this);
    mRules->setObjectName("mRules");
    mRules->setAccessibleName(title);
    // A click on a link would otherwise make the browser load it in place of the rules.
    mRules->setOpenLinks(false);
    mRules->setFont(PixelFont("Arial", 13));
    mRules->setMinimumSize(480, 420);
    v->addWidget(mRules, 1);
    auto* btClose = new QPushButton("Close", this);
    btClose->setObjectName("btClose");
    btClose->setAccessibleName("Close");
    btClose->setProperty("role", "primary");
    btClose->setDefault(true);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(btClose, 0, Qt::AlignRight);
    FillRules();
    // The look of the other dialogs: the skin's colours, or the designed ones.
    (new TLogonStyle(SkinColors(FContext.Profile), this))->Apply(this);
    adjustSize();
    CentreOnScreen(*this);
    mRules->setFocus();
}

// Clears the document first, so a second call would replace the rules and not append to them.
void TFormHowToPlay::FillRules() {
    // Through the cursor with character formats: the texts are never read as markup.
    mRules->clear();
    QTextCursor cursor(mRules->document());
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    // pointSizeF() is -1 for a font sized in pixels, and the heading then gets 11 points; a 12
    // point font would give 13.
    heading.setFontPointSize(mRules->font().pointSizeF() > 0 ? mRules->font().pointSizeF() + 1
                                                             : 11);
    QTextCharFormat body;
    QTextBlockFormat gap;
    gap.setTopMargin(8);
    bool first = true;
    for (const THowToPlaySection& section : HowToPlaySections()) {
        // An empty document already has one block, so the first section uses that and only the
        // later ones open a new block with the gap above.
        if (!first) cursor.insertBlock(gap);
        first = false;
        cursor.insertText(QString::fromStdString(section.Heading), heading);
        // The fresh block format drops the gap's top margin of 8, which a plain insertBlock()
        // would carry over to the body.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QString::fromStdString(section.Text), body);
    }
    // Writing leaves the position at the end of the text; this makes the dialog open at the top.
    mRules->moveCursor(QTextCursor::Start);
}

QString TFormHowToPlay::RulesText() const { return mRules->toPlainText(); }

}  // namespace kep::ui
