#pragma once
// A web address shown as a link: plain text (never markup), underlined, a pointing hand;
// a click, Enter or Space asks the owner to open it.
#include <QLabel>
#include <QUrl>

namespace kep::ui {

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    TLinkLabel(const QString& objectName, QWidget* parent = nullptr);

    void SetAddress(const QString& address);
    QUrl Url() const { return QUrl(text(), QUrl::StrictMode); }

signals:
    void LinkClick(const QUrl& url);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kep::ui
