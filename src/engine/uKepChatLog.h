#pragma once
// Chat kept on disk: every room's and private conversation's lines as plain UTF-8 text, one
// file per conversation under a folder per server (FOLDER/<server>/<room or user>.log), one
// line per chat line with its date and time, appended. Files are private to their owner
// (0600), folders too (0700). A failed write is told once, until a write succeeds again.
#include "engine/uKepMessage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kep {

class TKepClient;

class TKepChatLog {
public:
    // The logs' root folder, made on the first write.
    explicit TKepChatLog(std::string folder = DefaultFolder());

    // $XDG_DATA_HOME/zumvo/logs, else ~/.local/share/zumvo/logs.
    static std::string DefaultFolder();
    // The name as a single file name: no path separators, control characters or characters
    // other systems refuse, not "." or "..", not hidden, at most 120 bytes of whole UTF-8
    // characters.
    static std::string SafeFileName(const std::string& name);

    // Writes the line of one chat event of the engine when it belongs to a conversation (the
    // current room's lines, actions and notices to the room, private messages to the other
    // user); the program's own information and error lines are not kept. Returns a text for the
    // chat when this write failed and the last one did not.
    std::optional<std::string> Record(const TKepClient& engine, uint8_t kind, int32_t roomId,
                                      const std::string& from, const std::string& text,
                                      const TKepMessage* message);

    // Appends "YYYY-MM-DD HH:MM:SS line" to FOLDER/<server>/<conversation>.log; the same
    // once-only report as Record.
    std::optional<std::string> Append(const std::string& server, const std::string& conversation,
                                      TDateTime time, const std::string& line);

    const std::string& Folder() const { return FFolder; }

private:
    std::string FFolder;
    bool FFailing = false;
};

}  // namespace kep
