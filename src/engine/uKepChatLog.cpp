/*
 * Turns the engine's chat events into dated lines in one file per conversation. Record decides
 * whether an event is kept, words its line and names the conversation; Append cleans both names,
 * makes the folders private, then opens, writes and closes the file for that one line, so no
 * descriptor stays open between calls. FFailing is the only state that changes from write to
 * write: it holds back repeated failure reports until a write succeeds.
 */
#include "engine/uKepChatLog.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepClientRoom.h"
#include "platform/uFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kep {

namespace {

// Makes the folder (and any missing parent) and keeps it private; errno is set on failure.
bool MakePrivateFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        // An existing folder with wider permissions is tightened; when that fails, for instance
        // because another user owns it, the result is false and nothing is logged there.
        return (st.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
    }
    if (errno != ENOENT) return false;
    const auto slash = path.find_last_of('/');
    // With the slash at position 0 the parent is the root, which needs no making.
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        // A parent that already exists keeps its permissions; only missing ones are made with
        // 0700. So Append has to pass the root folder as well as the server's folder to have both
        // tightened.
        if (::stat(parent.c_str(), &st) != 0) {
            if (errno != ENOENT || !MakePrivateFolder(parent)) return false;
        }
    }
    // EEXIST counts as success: the folder may have appeared since the stat above, or a trailing
    // slash in the path let the recursion make it already.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Line breaks and other control characters would split one chat line into several.
std::string OneLine(const std::string& text) {
    std::string out = text;
    // The cast matters where char is signed: the bytes of UTF-8 letters from 0x80 up would be
    // negative, pass as less than a blank and be wiped out.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = ' ';
    return out;
}

std::string Stamp(TDateTime time) {
    const TDateParts d = DecodeDate(time);
    const TTimeParts t = DecodeTime(time);
    char text[32];
    // Zero-padded from year to second, so stamps with four-digit years sort as text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace

TKepChatLog::TKepChatLog(std::string folder) : FFolder(std::move(folder)) {}

std::string TKepChatLog::DefaultFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, as the XDG base directory specification asks; an
    // empty HOME counts as unset.
    if (data && data[0] == '/') return std::string(data) + "/zumvo/logs";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/share/zumvo/logs";
}

std::string TKepChatLog::SafeFileName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The colon is refused too, so the "host:port" that Record hands to Append as the server,
        // say "localhost:7000", becomes the folder "localhost_7000".
        const bool refused = u < ' ' || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
        out += refused ? '_' : c;
    }
    // Not hidden, and no blanks or dots at the ends that some systems drop.
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    constexpr std::size_t kMaxBytes = 120;  // room for ".log" under every file system's limit
    if (out.size() > kMaxBytes) {
        // Steps back over UTF-8 continuation bytes so that no character is cut in half. With 119
        // ASCII bytes and a two-byte letter, byte 120 is the letter's second half, so the cut
        // moves to 119 and the whole letter goes.
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // A name of dots and blanks alone, such as "..", is empty by now and would otherwise leave
    // only ".log", a hidden file.
    return out.empty() ? std::string("_") : out;
}

std::optional<std::string> TKepChatLog::Record(const TKepClient& engine, uint8_t kind,
                                               int32_t roomId, const std::string& from,
                                               const std::string& text,
                                               const TKepMessage* message) {
    const std::string sender = from == "server" ? std::string("KEP server") : from;
    std::string conversation, line;
    switch (kind) {
        case mkPrivate:
            if (from == "self") {
                // The user's own message is filed under the other party. Without a stored message
                // the recipient is unknown, the conversation stays empty and the line is dropped
                // below.
                conversation = message ? message->Recipient : std::string();
                line = "<" + engine.OwnUserName() + "> " + text;
            } else {
                conversation = sender;
                line = "<" + sender + "> " + text;
            }
            break;
        // As the chat shows them: only the current room's, and only what the room kept.
        case mkRoom:
            // HandleChatMessage raises another room's line with a null message, which is enough to
            // drop it here.
            if (!message || roomId != engine.CurrentRoomId()) return std::nullopt;
            line = "<" + sender + "> " + text;
            break;
        case mkAction:
            if (!message || roomId != engine.CurrentRoomId()) return std::nullopt;
            line = "* " + sender + " " + text;
            break;
        case mkNotice:
        case mkIgnoreNotice:
        case mkBroadcast:
            line = "*** " + text;
            break;
        default:
            return std::nullopt;  // the program's own lines
    }
    if (kind != mkPrivate) {
        // HandleChatMessage raises notices with room -1; they are filed under the room the user is
        // in.
        const int32_t id = roomId >= 0 ? roomId : engine.CurrentRoomId();
        // The lobby, room 0, is held apart from the room list, and the current room is tried last
        // in case the list lacks it.
        const TKepClientRoom* room = id == 0 ? &engine.LobbyRoom() : engine.FindRoom(id);
        if (!room && engine.CurrentRoom() && engine.CurrentRoom()->Id() == id)
            room = engine.CurrentRoom();
        conversation = room && !room->Name().empty() ? room->Name() : "room " + std::to_string(id);
    }
    if (conversation.empty()) return std::nullopt;
    const TDateTime time = message ? message->Time : engine.Clock().Now();
    return Append(engine.ServerHost() + ":" + std::to_string(engine.ServerPort()), conversation,
                  time, line);
}

std::optional<std::string> TKepChatLog::Append(const std::string& server,
                                               const std::string& conversation, TDateTime time,
                                               const std::string& line) {
    const std::string folder = FFolder + "/" + SafeFileName(server);
    const std::string path = folder + "/" + SafeFileName(conversation) + ".log";
    const std::string record = Stamp(time) + " " + OneLine(line) + "\n";
    std::string failure;
    if (!MakePrivateFolder(FFolder) || !MakePrivateFolder(folder)) {
        failure = "the folder \"" + folder + "\": " + std::strerror(errno);
    } else {
        // O_APPEND puts each record at the file's end even if another process writes there too;
        // O_NOFOLLOW makes the open fail when the file name is a symbolic link.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            failure = "\"" + path + "\": " + std::strerror(errno);
        } else {
            // A file made by someone else's umask, or by hand, is made private as well.
            const bool written = ::fchmod(fd, 0600) == 0 && WriteAllBytes(fd, record);
            // Saved before close, which may overwrite errno; a failure of close itself is reported
            // with the newer value.
            const int error = errno;
            const bool closed = ::close(fd) == 0;
            if (!written || !closed)
                failure = "\"" + path + "\": " + std::strerror(written ? errno : error);
        }
    }
    if (failure.empty()) {
        FFailing = false;
        return std::nullopt;
    }
    // If writes 1 to 3 fail, only the first returns a text; after a success at 4, a failure at 5
    // is told again.
    if (FFailing) return std::nullopt;
    FFailing = true;
    return "[E] The chat log could not be written to " + failure +
           ". The game goes on; the chat is not kept until the log can be written again.";
}

}  // namespace kep
