#pragma once
// A colour swatch of the settings dialog: a framed text whose background is the colour and
// whose caption names it. A click, Space or Enter asks for another colour.
#include <QColor>
#include <QLabel>

namespace kep::ui {

class TColorSwatch : public QLabel {
    Q_OBJECT

public:
    TColorSwatch(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);
    // The caption becomes the colour's name; white text on dark colours (no component
    // above 130), black otherwise.
    void ShowColorName();

    // The toolkit's name of the colour, else its hexadecimal form.
    static QString ColorName(const QColor& color);
    static bool WantsWhiteText(const QColor& color);
    bool WhiteText() const { return FWhiteText; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Restyle();

    QColor FColor{Qt::black};
    bool FWhiteText = true;
};

}  // namespace kep::ui
