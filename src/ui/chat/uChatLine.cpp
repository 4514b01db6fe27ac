/*
 * Decides how a chat event looks and writes it into a text document. ChatLineFor picks text,
 * colour and style by kind, ChatLineFormat turns the result into a character format, and
 * InsertChatText writes the text with that format, splitting it into plain pieces and anchors.
 * IsOpenableLink is a separate and narrower test for the moment a link is opened: ftp and mailto
 * addresses become anchors too, but do not pass it.
 */
#include "ui/chat/uChatLine.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepMessage.h"
#include "storage/uUserProfile.h"
#include "ui/look/uSkinStyle.h"
#include "ui/uColors.h"
#include "ui/uShownText.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QUrl>

namespace kep::ui {

namespace {

// Lines come from the server and other players: control characters shown, not drawn.
QString Q(const std::string& s) { return ShownText(s); }

// The style flags come from the chat font whatever the kind; callers add to them afterwards. The
// colour goes through PlayerColour with the skin's colours, not straight from the profile.
TChatLine StyledAs(const TUserProfile& profile, const TSkinColors& colors, QString text,
                   TColor color) {
    TChatLine line;
    line.Text = std::move(text);
    line.Color = PlayerColour(colors, color);
    const TFontStyles style = profile.ChatFont.Style;
    line.Bold = style.Contains(fsBold);
    line.Italic = style.Contains(fsItalic);
    line.Underline = style.Contains(fsUnderline);
    line.StrikeOut = style.Contains(fsStrikeOut);
    return line;
}

// Addresses as a reader sees them; a sentence's closing punctuation is not part of one.
const QRegularExpression& LinkPattern() {
    // Built once, on the first call. A match runs from one of the prefixes up to white space, an
    // angle bracket or a double quote, so it can take in closing punctuation, which InsertChatText
    // cuts off.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString LinkHref(const QString& shown) {
    // Without a scheme IsOpenableLink would refuse the address.
    if (shown.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) return "http://" + shown;
    return shown;
}

}  // namespace

std::optional<TChatLine> ChatLineFor(const TKepClient& engine, const TUserProfile& profile,
                                     const TSkinColors& colors, uint8_t kind, int32_t roomId,
                                     const std::string& fromText, const std::string& text,
                                     const TKepMessage* message) {
    // Matters only for the lines put together here; formatted() takes its text from the message
    // alone.
    const std::string from = fromText == "server" ? std::string("KEP server") : fromText;
    // Dereferences message, so each use below comes after a test for null.
    const auto formatted = [&] { return Q(engine.FormatChatLine(*message)); };
    const auto bracketed = [&] { return QString("[%1] %2").arg(Q(from), Q(text)); };

    switch (kind) {
        case mkRoom:
            if (roomId != engine.CurrentRoomId() || !message) return std::nullopt;
            return StyledAs(profile, colors, formatted(), profile.ChatFont.Color);
        case mkPrivate: {
            // A sender of "self" marks a line that went out, which has its own colour.
            const TColor color = from == "self" ? profile.PrivateToColor : profile.PrivateFromColor;
            return StyledAs(profile, colors,
                            message ? formatted() : QString("*MSG* <%1> %2").arg(Q(from), Q(text)),
                            color);
        }
        case mkAction: {
            if (roomId != engine.CurrentRoomId() || !message) return std::nullopt;
            TChatLine line = StyledAs(profile, colors, formatted(), profile.MeColor);
            // Adds italics but does not take away those the chat font already has.
            if (profile.MeItalic) line.Italic = true;
            return line;
        }
        case mkError:
            return StyledAs(profile, colors, message ? formatted() : bracketed(),
                            profile.ErrorsColor);
        case mkInfo: {
            TChatLine line = StyledAs(profile, colors, Q(text), profile.ServerColor);
            // Info text that begins with a slash is set in bold.
            if (!text.empty() && text[0] == '/') line.Bold = true;
            return line;
        }
        case mkNotice:
        case mkIgnoreNotice:
        case mkBroadcast: {
            if (!message) return StyledAs(profile, colors, bracketed(), profile.JoinLeaveColor);
            const QString line = formatted();
            // The kind does not tell joins and leaves from other notices, so the formatted text is
            // searched. A change to these markers in FormatChatLine would change the colour as
            // well.
            const bool joinLeave = line.contains(QLatin1String("*** Joins:")) ||
                                   line.contains(QLatin1String("*** Leave:"));
            return StyledAs(profile, colors, line,
                            joinLeave ? profile.JoinLeaveColor : profile.ServerColor);
        }
        default:
            return std::nullopt;
    }
}

QTextCharFormat ChatLineFormat(const TUserProfile& profile, const TChatLine& line) {
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(profile.ChatFont.Name)});
    format.setFontPointSize(profile.ChatFont.Size);
    format.setForeground(line.Color);
    format.setFontWeight(line.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(line.Italic);
    format.setFontUnderline(line.Underline);
    format.setFontStrikeOut(line.StrikeOut);
    return format;
}

void InsertChatText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
    // Most lines hold no address: one search and one insert.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(':'))) {
        cursor.insertText(text, format);
        return;
    }
    // Counts the characters already written. With a match of 12 at position 4 that ends in ")."
    // the anchor takes 10, done becomes 14, and the two signs go out with the next plain piece.
    qsizetype done = 0;
    auto it = LinkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString shown = match.captured(0);
        while (!shown.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(shown.back()))
            shown.chop(1);
        // done stays where it is, so the skipped text is written as plain text later.
        if (shown.size() <= 4) continue;  // "www." or "ftp:" alone is no address
        const qsizetype at = match.capturedStart(0);
        if (at > done) cursor.insertText(text.mid(done, at - done), format);
        // Starts from the line's format, so a link keeps its colour and font.
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(LinkHref(shown));
        link.setFontUnderline(true);
        link.setToolTip(LinkHref(shown));
        cursor.insertText(shown, link);
        done = at + shown.size();
    }
    if (done < text.size()) cursor.insertText(text.mid(done), format);
}

bool IsOpenableLink(const QString& href) {
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    // The host test refuses an address that has a web scheme but names no server.
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace kep::ui
