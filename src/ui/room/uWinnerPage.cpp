/*
 * Lays out and paints a round's result: a line at the top, the caption box with an optional author
 * line, and a line at the bottom. ShowResult sets the texts and then fits the two one-line labels,
 * and Clear takes the same path with empty texts. The fit depends on each label's width, so it is
 * repeated when the visible page is resized.
 */
#include "ui/room/uWinnerPage.h"

#include "ui/look/uSkinParts.h"
#include "ui/uColors.h"
#include "ui/widgets/uFonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace kep::ui {

namespace {

QFont WinnerFont(const QString& family) { return PixelFont(family, 21); }

// Lines the text takes word-wrapped in the rectangle's width, to the nearest whole line.
int WrappedLines(const QFont& font, const QRect& client, const QString& text) {
    const QFontMetrics fm(font);
    if (fm.height() <= 0) return 0;
    // The rectangle is very tall, so only its width breaks the text; a label without a width yet
    // is measured at 1.
    const QRect measured = fm.boundingRect(QRect(0, 0, std::max(client.width(), 1), 100000),
                                           Qt::TextWordWrap | Qt::AlignHCenter, text);
    // Rounding absorbs the spacing between lines: a measured 49 over a font height of 24 is 2.04,
    // so two lines.
    return static_cast<int>(std::lround(static_cast<double>(measured.height()) / fm.height()));
}

}  // namespace

TWinnerLabel::TWinnerLabel(const QString& objectName, QWidget* parent) : QLabel(parent) {
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFixedHeight(33);
    setFont(WinnerFont("Arial"));
}

void TWinnerLabel::SetElided(bool elided) {
    FElided = elided;
    update();
}

// Does not refit the label, so FitWinnerLabel has to follow. The accessible name holds the whole
// text even when the painted one is cut.
void TWinnerLabel::SetText(const QString& text) {
    setText(text);
    setAccessibleName(text);
}

void TWinnerLabel::paintEvent(QPaintEvent* event) {
    if (!FElided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = contentsRect();
    // Only the painted copy is shortened; text() stays whole, so a later fit measures the full
    // text again.
    p.drawText(r, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

TCaptionBox::TCaptionBox(QWidget* parent) : QLabel(parent), FFill(designed::Winner) {
    setObjectName("lWonCaption");
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFont(WinnerFont("Arial"));
    setContentsMargins(14, 10, 14, 10);
}

void TCaptionBox::SetFill(const QColor& color) {
    FFill = color;
    update();
}

void TCaptionBox::SetText(const QString& text) {
    setText(text);
    setAccessibleName(text);
}

void TCaptionBox::paintEvent(QPaintEvent* event) {
    {
        // This painter must end before QLabel::paintEvent opens its own, since a widget takes one
        // active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset is half the pen's width, so the frame is not clipped: at a width of 200 the
        // path runs from 1 to 199 and the stroke from 0 to 200.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        p.fillPath(path, FFill);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(path);
    }
    QLabel::paintEvent(event);
}

void FitWinnerLabel(TWinnerLabel& label) {
    // Each fit starts again from the wide font, so a label that has gained width or lost text gets
    // it back. Text of two lines here and one in the narrow font ends up narrow and uncut; if it
    // still needs two, it is also elided.
    QFont font = WinnerFont("Arial");
    bool elided = false;
    const QRect client = label.contentsRect();
    if (WrappedLines(font, client, label.text()) >= 2) {
        font = WinnerFont("Arial Narrow");
        elided = WrappedLines(font, client, label.text()) >= 2;
    }
    label.setFont(font);
    label.setWordWrap(!elided);
    label.SetElided(elided);
    label.update();
}

TWinnerPage::TWinnerPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsWinner");
    setAccessibleName("Round winner");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lWonUser = new TWinnerLabel("lWonUser", this);
    lWonCaption = new TCaptionBox(this);
    lGameWinInfo = new TWinnerLabel("lGameWinInfo", this);
    lWonAuthor = new QLabel(this);
    lWonAuthor->setObjectName("lWonAuthor");
    lWonAuthor->setTextFormat(Qt::PlainText);
    lWonAuthor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont authorFont = PixelFont("Arial", 15);
    authorFont.setItalic(true);
    lWonAuthor->setFont(authorFont);
    lWonAuthor->hide();
    layout->addWidget(lWonUser);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(16, 16, 16, 8);
    box->setSpacing(4);
    box->addWidget(lWonCaption, 1);
    box->addWidget(lWonAuthor);
    layout->addLayout(box, 1);
    layout->addWidget(lGameWinInfo);
    // Comes last because it styles the child widgets, which must exist by then.
    SetColors(designed::Panel, designed::Text, designed::Winner);
}

void TWinnerPage::ShowResult(const QString& wonUser, const QString& wonCaption,
                             const QString& gameWinInfo, const QString& author) {
    lWonUser->SetText(wonUser);
    lWonCaption->SetText(wonCaption);
    lWonAuthor->setText(author);
    lWonAuthor->setAccessibleName(author);
    lWonAuthor->setVisible(!author.isEmpty());
    lGameWinInfo->SetText(gameWinInfo);
    // Must follow the new texts, as the fit measures what the labels hold.
    FitLabels();
}

void TWinnerPage::Clear() { ShowResult(QString(), QString(), QString()); }

void TWinnerPage::SetColors(const QColor& panel, const QColor& text, const QColor& winner) {
    StyleWinnerParts(*this, panel, text);
    // The box paints its own background, so the winner colour is handed to it directly.
    lWonCaption->SetFill(winner);
}

void TWinnerPage::FitLabels() {
    FitWinnerLabel(*lWonUser);
    FitWinnerLabel(*lGameWinInfo);
}

void TWinnerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt gives the resize to the layout before this handler, so the labels already have their new
    // widths.
    if (isVisible()) {
        FitLabels();
        update();
    }
}

}  // namespace kep::ui
