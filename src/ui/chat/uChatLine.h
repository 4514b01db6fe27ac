#pragma once
// How a chat line of the engine looks in the pane: its text, colour and style chosen by
// its kind, and the writing of it into a document with web addresses as links. The pane
// and its benchmark use the same code.
#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include <cstdint>
#include <optional>
#include <string>

class QTextCursor;

namespace kep {
class TKepClient;
class TUserProfile;
struct TKepMessage;
}  // namespace kep

namespace kep::ui {

struct TSkinColors;

struct TChatLine {
    QString Text;
    QColor Color;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// The line for one chat event, or none when the kind shows nothing (another room's room
// or action line, a line without its message, an unknown kind). The skin's colours are the
// caller's (SkinColors), worked out once for a whole reload.
std::optional<TChatLine> ChatLineFor(const TKepClient& engine, const TUserProfile& profile,
                                     const TSkinColors& colors, uint8_t kind, int32_t roomId,
                                     const std::string& from, const std::string& text,
                                     const TKepMessage* message);

// The character format of a line: the chat font's name and size with the line's colour
// and style.
QTextCharFormat ChatLineFormat(const TUserProfile& profile, const TChatLine& line);

// Writes the text at the cursor in the format, the web addresses in it as anchors.
void InsertChatText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);

// The links the pane opens: only web addresses.
bool IsOpenableLink(const QString& href);

}  // namespace kep::ui
