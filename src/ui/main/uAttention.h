#pragma once
// Calling the player back: while the main window is not the active one, a private message,
// the player's name in a room line, a new round's picture and the start of the voting each
// raise the window's urgency hint and a desktop notification (the freedesktop
// org.freedesktop.Notifications service on the session bus). Each call can be turned off in
// the settings; nothing happens while the window is active, and nothing when no
// notification service answers. Clicking a notification brings the window forward.
#include "ui/uUiContext.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace kep::ui {

class TAttention : public QObject {
    Q_OBJECT

public:
    enum class TCall { PrivateMessage, OwnName, NewPicture, Voting };

    inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    TAttention(TUiContext& context, QWidget& window, QObject* parent = nullptr);

    // The bus the notifications go to (the session bus unless a test gives its own).
    void UseBus(const QDBusConnection& bus);

    // True when the call went out: the window is not active and the call is switched on.
    bool Call(TCall call, const QString& summary, const QString& body);
    // A chat line as the engine raises it: a private message from someone else, or a room
    // line of the current room that names the player.
    void ChatLine(uint8_t kind, int32_t roomId, const std::string& from, const std::string& text);
    // The round's picture is up, or its voting began.
    void NewRoundPicture();
    void VotingStarted();

    bool Enabled(TCall call) const;
    // Notifications sent whose answer (an id, or an error without a service) is still out.
    int Pending() const { return FPending; }
    // The name as a word of the text (letters, digits, '_', '-' and '.' around it end it),
    // in any case.
    static bool MentionsName(const QString& text, const QString& name);

signals:
    // A notification was clicked and the window brought forward.
    void Raised();

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    void Notify(const QString& summary, const QString& body);
    void ConnectSignals();
    void DisconnectSignals();
    QString RoundName() const;

    TUiContext& FContext;
    QWidget& FWindow;
    QDBusConnection FBus;
    QSet<uint> FIds;  // our notifications still shown
    int FPending = 0;
};

}  // namespace kep::ui
