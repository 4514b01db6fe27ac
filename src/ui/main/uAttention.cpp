/*
 * Decides when something in the game is worth calling the player back for, and does so with a
 * window alert and a desktop notification over D-Bus. ChatLine, NewRoundPicture and VotingStarted
 * build the texts and go through Call, which checks the setting and the window before Notify sends
 * the message without waiting. The id in the answer is kept in FIds, and the bus signals
 * ActionInvoked and NotificationClosed are matched against it.
 */
#include "ui/main/uAttention.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "engine/uKepMessage.h"
#include "storage/uUserProfile.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QWidget>

namespace kep::ui {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

bool NameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }
}  // namespace

TAttention::TAttention(TUiContext& context, QWidget& window, QObject* parent)
    : QObject(parent), FContext(context), FWindow(window), FBus(QDBusConnection::sessionBus()) {
    ConnectSignals();
}

void TAttention::UseBus(const QDBusConnection& bus) {
    // The signals have to be disconnected while FBus is still the old bus. The ids are cleared
    // because they were given out there and could equal those of other notifications on the new
    // one.
    DisconnectSignals();
    FBus = bus;
    FIds.clear();
    ConnectSignals();
}

void TAttention::ConnectSignals() {
    if (!FBus.isConnected()) return;
    // The empty service name accepts the signal from any sender on this path, so the slots look
    // the id up in FIds. The slots are named by text: a changed signature is not caught when
    // compiling.
    FBus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(ActionInvoked(uint, QString)));
    FBus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(NotificationClosed(uint, uint)));
}

void TAttention::DisconnectSignals() {
    if (!FBus.isConnected()) return;
    FBus.disconnect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(ActionInvoked(uint, QString)));
    FBus.disconnect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(NotificationClosed(uint, uint)));
}

bool TAttention::Enabled(TCall call) const {
    const TUserProfile& p = FContext.Profile;
    switch (call) {
        case TCall::PrivateMessage:
            return p.AttentionPrivateMessage;
        case TCall::OwnName:
            return p.AttentionOwnName;
        case TCall::NewPicture:
            return p.AttentionNewPicture;
        case TCall::Voting:
            return p.AttentionVoting;
    }
    return false;
}

bool TAttention::Call(TCall call, const QString& summary, const QString& body) {
    if (!Enabled(call) || FWindow.isActiveWindow()) return false;
    // The alert does not depend on the bus, so the window still asks for attention when Notify
    // returns early without a connection.
    QApplication::alert(&FWindow);
    Notify(summary, body);
    return true;
}

void TAttention::Notify(const QString& summary, const QString& body) {
    if (!FBus.isConnected()) return;
    QDBusMessage m =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zumvo"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The order and types are fixed by the service's Notify call. 0u replaces no earlier
    // notification and must be unsigned; the actions are pairs of key and label; -1 leaves the
    // display time to the service.
    m << QStringLiteral("Zumvo") << 0u << QStringLiteral("zumvo") << summary << body
      << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << -1;
    // Never waits: without a service the answer is an error nobody needs to see.
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(m), this);
    // Counted down in the handler for an answer and for an error alike, so a missing service does
    // not leave it raised.
    ++FPending;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        --FPending;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid()) FIds.insert(reply.value());
        w->deleteLater();
    });
}

void TAttention::ActionInvoked(uint id, const QString&) {
    // Other programs' notifications raise this signal too; only a click on one of ours may bring
    // the window forward.
    if (!FIds.contains(id)) return;
    FIds.remove(id);
    // Only a minimized window is set to normal, so a maximized one keeps its size.
    if (FWindow.isMinimized()) FWindow.showNormal();
    FWindow.show();
    FWindow.raise();
    FWindow.activateWindow();
    emit Raised();
}

void TAttention::NotificationClosed(uint id, uint) { FIds.remove(id); }

bool TAttention::MentionsName(const QString& text, const QString& name) {
    // An empty name would be found at the same place again and again without moving the search
    // forward.
    if (name.isEmpty()) return false;
    qsizetype at = 0;
    // Goes on after a match that is only part of a longer word. For "Ann" in "Joanna, Ann." the
    // match at 2 fails, as an "o" stands before it; the search resumes at 5 and finds 8, where the
    // full stop ends the text and the name counts.
    while ((at = text.indexOf(name, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = at + name.size();
        const bool before = at == 0 || !NameCharacter(text[at - 1]);
        // A full stop after the name ends the sentence, not the name.
        const bool after =
            end >= text.size() || !NameCharacter(text[end]) ||
            (text[end] == u'.' && (end + 1 >= text.size() || !NameCharacter(text[end + 1])));
        if (before && after) return true;
        at = end;
    }
    return false;
}

void TAttention::ChatLine(uint8_t kind, int32_t roomId, const std::string& from,
                          const std::string& text) {
    TKepClient& engine = FContext.Engine;
    const std::string own = engine.OwnUserName();
    const QString qFrom = QString::fromStdString(from), qText = QString::fromStdString(text);
    if (kind == mkPrivate) {
        // The player's own lines come back here as well, under "self" or the own name, and must
        // not call the player.
        if (from == "self" || from == own) return;
        Call(TCall::PrivateMessage, QStringLiteral("Private message from %1").arg(qFrom), qText);
    } else if (kind == mkRoom || kind == mkAction) {
        if (roomId != engine.CurrentRoomId() || from == own) return;
        if (!MentionsName(qText, QString::fromStdString(own))) return;
        Call(TCall::OwnName, QStringLiteral("%1 mentioned you").arg(qFrom), qText);
    }
}

QString TAttention::RoundName() const {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    // Without a current room the name is empty, and the callers use their text without the round
    // in front.
    return room ? QString::fromStdString(kep::RoundName(*room)) : QString();
}

void TAttention::NewRoundPicture() {
    const QString round = RoundName();
    Call(TCall::NewPicture,
         round.isEmpty() ? QStringLiteral("A new picture")
                         : round + QStringLiteral(": a new picture"),
         QStringLiteral("Write a caption for it"));
}

void TAttention::VotingStarted() {
    const QString round = RoundName();
    Call(TCall::Voting,
         round.isEmpty() ? QStringLiteral("The voting started")
                         : round + QStringLiteral(": the voting started"),
         QStringLiteral("Vote for the best caption that is not yours"));
}

}  // namespace kep::ui
