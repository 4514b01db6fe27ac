#pragma once
// tsWinner: the round's winner (lWonUser), the winning caption in a rounded box
// (lWonCaption) with its author (lWonAuthor) and the never-voted note (lGameWinInfo). The two
// one-line labels narrow their font, then cut their text with an ellipsis, when the text needs two
// lines.
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace kep::ui {

// A one-line label of the winner page: its font family and whether the text ends in an
// ellipsis are chosen by FitWinnerLabel.
class TWinnerLabel : public QLabel {
    Q_OBJECT

public:
    explicit TWinnerLabel(const QString& objectName, QWidget* parent = nullptr);
    void SetElided(bool elided);
    bool Elided() const { return FElided; }
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FElided = false;
};

// The winning caption on the winner colour inside a black frame with rounded corners.
class TCaptionBox : public QLabel {
    Q_OBJECT

public:
    explicit TCaptionBox(QWidget* parent = nullptr);
    void SetFill(const QColor& color);
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FFill;
};

// "Arial", or "Arial Narrow" when the text takes two lines in "Arial", with the end ellipsis
// when it still does.
void FitWinnerLabel(TWinnerLabel& label);

class TWinnerPage : public QWidget {
    Q_OBJECT

public:
    explicit TWinnerPage(QWidget* parent = nullptr);

    // author: the line naming who wrote the winning caption ("caption by ..."), or empty.
    void ShowResult(const QString& wonUser, const QString& wonCaption, const QString& gameWinInfo,
                    const QString& author = QString());
    void Clear();
    void SetColors(const QColor& panel, const QColor& text, const QColor& winner);
    void FitLabels();

    TWinnerLabel* WonUser() const { return lWonUser; }
    TCaptionBox* WonCaption() const { return lWonCaption; }
    TWinnerLabel* GameWinInfo() const { return lGameWinInfo; }
    QLabel* WonAuthor() const { return lWonAuthor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TWinnerLabel* lWonUser;
    TCaptionBox* lWonCaption;
    QLabel* lWonAuthor;  // under the caption: who wrote it
    TWinnerLabel* lGameWinInfo;
};

}  // namespace kep::ui
