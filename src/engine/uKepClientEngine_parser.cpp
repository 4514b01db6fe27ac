// The slash-command language of the chat line.
#include "engine/uKepClientEngine.h"

#include "engine/uTextWords.h"
#include "protocol/uVocabulary.h"

#include <charconv>

namespace kep {

namespace {

constexpr std::string_view kSpace = " ";
constexpr const char* kFreeloading =
    "I'm sorry, but you're freeloading. The buddy application is only available to members";

// Accepts a word only if all of it is a number. "+30" gives 30, "30s" fails because the parse
// stops at the "s", and a number too large for 32 bits fails too. After a failure the value may
// already have been changed, so it must not be used.
bool ReadInteger(const std::string& word, int32_t& value) {
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    // std::from_chars does not take a leading plus sign, so it is skipped by hand. A "+" alone
    // leaves nothing to parse and fails.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

// Entry point for a typed line. Exceptions raised on the way, such as the one for a message that
// is too long, end up as an error line in the chat and do not reach the caller.
void TKepClient::ParseChatLine(const std::string& line, int32_t roomId) {
    try {
        std::string text = TrimBlanks(line);
        if (text.empty() || text[0] != '/') {
            // The trimmed copy only serves to find the slash; the room gets the line as typed,
            // outer blanks included.
            SendChatMessage(mkRoom, line, roomId, std::string());
            return;
        }
        // With the slash blanked out, the command name can be taken like any other word: "/msg Ann
        // hi" becomes " msg Ann hi", the word is "msg" and the arguments stay in text.
        text[0] = ' ';
        // Only the command name is lowered, so "/MSG" works while names and message text keep
        // their case.
        const std::string word = LowerAscii(ExtractWord(text, kSpace));
        RunChatCommand(word, std::move(text), roomId);
    } catch (const std::exception& e) {
        ParserLine(mkError, e.what());
    }
}

void TKepClient::RunChatCommand(const std::string& word, std::string rest, int32_t roomId) {
    const bool admin = FUserInfo.AccountType == kAccountAdministrator;
    const bool guest = FUserInfo.AccountType == kAccountGuest;
    const auto lines = [this](std::span<const std::string_view> texts) {
        for (std::string_view t : texts) ParserLine(mkInfo, std::string(t));
    };
    const auto user = [&rest] { return ExtractWord(rest, kSpace); };
    const auto listing = [this](const char* title, const std::vector<std::string>& list) {
        ParserLine(mkInfo, title);
        for (const std::string& name : list) ParserLine(mkInfo, name);
    };
    const auto control = [&](uint8_t kind, const char* what) {
        int32_t delay = 45;
        if (!TrimBlanks(rest).empty()) {
            const std::string first = ExtractWord(rest, kSpace);
            if (!ReadInteger(first, delay)) {
                ParserLine(mkError,
                           std::string("[E] incorrect ") + what + " time specified: " + first);
                return;
            }
        }
        ControlServer(rest, delay, kind);
    };
    std::string answer;

    if (word == "?") {
        lines(HelpLines());
        if (admin) lines(AdminHelpLines());
    } else if (word == "admin") {
        if (admin) lines(AdminHelpLines());
    } else if (word == "msg") {
        const std::string to = user();
        SendChatMessage(mkPrivate, rest, roomId, to);
    } else if (word == "broadcast") {
        SendChatMessage(mkBroadcast, rest, -1, std::string());
    } else if (word == "r" || word == "reply") {
        SendChatMessage(mkPrivate, rest, roomId, FLastPrivatePartner);
    } else if (word == "me") {
        SendChatMessage(mkAction, rest, roomId, std::string());
    } else if (word == "whois") {
        RequestWhois(user());
    } else if (word == "where" || word == "whereis") {
        RequestWhereIs(user());
    } else if (word == "ip") {
        RequestUserIp(user());
    } else if (word == "report") {
        ReportUser(user());
    } else if (word == "ignore" || word == "ignoreoff") {
        const std::string name = user();
        if (name.empty()) {
            listing("Current ignore list:", FIgnore.Names());
        } else {
            if (word == "ignore")
                AddIgnore(name, answer);
            else
                RemoveIgnore(name, answer);
            ParserLine(mkInfo, answer);
        }
    } else if (word == "buddy" || word == "buddyoff") {
        if (guest) {
            ParserLine(mkInfo, kFreeloading);
            return;
        }
        const std::string name = user();
        if (name.empty()) {
            listing("Your current buddys list:", FBuddies.Names());
        } else {
            if (word == "buddy")
                AddBuddy(name, answer);
            else
                RemoveBuddy(name, answer);
            ParserLine(mkInfo, answer);
        }
    } else if (word == "join") {
        const std::string name = UpperAscii(TrimBlanks(rest));
        for (const auto& room : FRooms) {
            if (UpperAscii(room->Name()) == name) {
                JoinRoom(room->Id());
                return;
            }
        }
        ParserLine(mkError, "[E] Can't join to non-existent room \"" + TrimBlanks(rest) + "\"");
    } else if (word == "leave" || word == "part") {
        if (!FCurrentRoom)
            ParserLine(mkError, "[E] Can't leave room, because you are not in room");
        else
            LeaveRoom(FCurrentRoom->Id());
    } else if (word == "kick") {
        KickUser(user());
    } else if (word == "ban") {
        BanUser(user());
    } else if (word == "shutdown") {
        control(1, "shutdown");
    } else if (word == "restart") {
        control(0, "restart");
    } else if (word == "reboot") {
        control(2, "reboot");
    } else if (word == "uptime") {
        RequestUptime();
    } else if (word == "bootall") {
        BootAll();
    } else if (word == "away") {
        SetAway();
    } else if (word == "back") {
        SetBack();
    } else if (word == "kban") {
        RoomBanUser(user());
    } else if (word == "unban") {
        RoomUnbanUser(user());
    } else if (word == "clear") {
        ClearChat();
    } else if (word == "bye") {
        if (OnBye) OnBye(this);
    } else {
        ParserLine(mkError, "[E] \"/" + word +
                                "\" is not a known command. Type \"/?\" for a list of commands.");
    }
}

}  // namespace kep
