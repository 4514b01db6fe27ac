/*
 * Drives the bot players by due times. Heard, called from the core's chat hook, and the methods
 * under Think write a time into the bot's TBrain, and Tick makes the FCore call once that time has
 * come, so Tick needs the same clock as FCore.Millis(). In the At fields -1 means nothing is
 * planned. SayAt is one slot shared by replies, greetings, idle lines and the wait for a new room,
 * so whoever plans a line first checks that it is free. The random generator, the recent captions
 * and the chat deck are shared by all bots.
 */
#include "server/uBots.h"

#include "platform/uText.h"
#include "protocol/uVocabulary.h"
#include "server/uNames.h"
#include "server/uPhrases.h"

#include <algorithm>

namespace kep::server {

namespace {

constexpr uint8_t kRoomLine = 1;
constexpr uint8_t kPrivateLine = 2;
constexpr std::size_t kRecentCaptions = 24;
constexpr int64_t kReplyGapMs = 20000;  // per room, so bots never flood the chat

}  // namespace

// A nonzero seed makes the random draws repeatable; zero takes a seed from random_device. Each bot
// is added to the core before the next name is chosen, so FreeName can see the names already given
// out.
TBots::TBots(TServerCore& core, TAccounts& accounts, int count, bool fast, uint32_t seed)
    : FCore(core), FFast(fast), FRandom(seed ? seed : std::random_device{}()) {
    const int64_t now = core.Millis();
    for (int i = 0; i < count; ++i) {
        const int32_t tokens = static_cast<int32_t>(FRandom() % 70);
        const int32_t id = core.AddBot(FreeName(static_cast<std::size_t>(i), accounts), tokens);
        TBrain brain;
        brain.Id = id;
        brain.NextChat = now + Pause(20000, 90000);
        FBrains.push_back(brain);
        if (TServerUser* bot = core.FindUser(id)) Place(*bot);
    }
    // The hook keeps this pointer, so the object must stay in place for as long as the core can
    // call it.
    core.AddChatHook([this](const TServerUser& from, uint8_t kind, int32_t roomId,
                            const TServerUser* to,
                            const std::string& text) { Heard(from, kind, roomId, to, text); });
}

TBots::TBrain* TBots::BrainOf(int32_t id) {
    for (TBrain& b : FBrains)
        if (b.Id == id) return &b;
    return nullptr;
}

void TBots::Heard(const TServerUser& from, uint8_t kind, int32_t roomId, const TServerUser* to,
                  const std::string& text) {
    // The bots' own lines come through the same hook; without this check two bots could answer
    // each other without end.
    if (from.IsBot) return;
    const int64_t now = FCore.Millis();
    if (kind == kPrivateLine) {
        TBrain* brain = to && to->IsBot ? BrainOf(to->Id) : nullptr;
        // One private answer can wait at a time; messages that arrive before it is sent do not
        // replace it.
        if (!brain || brain->PrivateAt >= 0) return;
        brain->PrivateTo = from.Name;
        brain->PrivateText = BotPrivateAnswer(from.Name, FRandom());
        brain->PrivateAt = now + Pause(1500, 4000);
        return;
    }
    if (kind != kRoomLine) return;
    const TServerRoom* room = FCore.FindRoom(roomId);
    if (!room) return;
    // Bots with a line waiting are left out, so a reply never overwrites it. A name counts
    // anywhere in the text, in upper or lower case, and when several bots are named the last in
    // room order answers.
    std::vector<TBrain*> here;
    TBrain* named = nullptr;
    const std::string lower = LowerAscii(text);
    for (const int32_t id : room->Users)
        if (TBrain* b = BrainOf(id); b && b->SayAt < 0) {
            here.push_back(b);
            if (const TServerUser* bot = FCore.FindUser(id);
                bot && lower.find(LowerAscii(bot->Name)) != std::string::npos)
                named = b;
        }
    if (here.empty()) return;
    // Spoken to by name: always an answer; otherwise now and then, never in a rush.
    const auto last = FLastReply.find(roomId);
    const bool quiet = last == FLastReply.end() || now - last->second >= kReplyGapMs;
    // The draw lets two lines in five through, and only when the room's last reply was planned at
    // least 20 seconds ago. A line that names a bot skips both tests but still restarts the gap.
    if (!named && (!quiet || FRandom() % 5 >= 2)) return;
    TBrain* brain = named ? named : here[FRandom() % here.size()];
    brain->Say = BotReply(text, from.Name, FRandom());
    brain->SayAt = now + Pause(1800, 5000);
    FLastReply[roomId] = now;
}

std::string TBots::ChooseCaption(const TRoomGame& game) {
    const auto all = BotCaptions();
    const auto used = [&](std::string_view c) {
        for (const TGameCaption& g : game.Captions())
            if (g.Text == c) return true;
        return std::find(FRecentCaptions.begin(), FRecentCaptions.end(), c) !=
               FRecentCaptions.end();
    };
    std::vector<std::string_view> fresh;
    for (const std::string_view c : all)
        if (!used(c)) fresh.push_back(c);
    if (fresh.empty()) {
        // Every caption was used lately: anything not in this round.
        for (const std::string_view c : all)
            if (std::none_of(game.Captions().begin(), game.Captions().end(),
                             [&](const TGameCaption& g) { return g.Text == c; }))
                fresh.push_back(c);
    }
    if (fresh.empty()) return {};
    std::string chosen(fresh[FRandom() % fresh.size()]);
    // Noted when chosen, for all bots together, so a caption counts as used until 24 more have
    // been picked.
    FRecentCaptions.push_back(chosen);
    if (FRecentCaptions.size() > kRecentCaptions) FRecentCaptions.pop_front();
    return chosen;
}

std::string TBots::FreeName(std::size_t index, TAccounts& accounts) {
    const auto names = BotNames();
    std::string base(names[index % names.size()]);
    // With 10 names, index 12 takes names[2] and appends 12 / 10 + 1 = 2.
    if (index >= names.size()) base += std::to_string(index / names.size() + 1);
    std::string name = base;
    // Registered members block a name as well as users in the core, so a bot can not take the name
    // of a member who is offline.
    for (int n = 2; accounts.FindMember(name) || FCore.FindUserByName(name); ++n)
        name = base + std::to_string(n);
    return name;
}

void TBots::Place(TServerUser& bot) {
    // The first open room gets three bots, so a lively game runs there; the others are
    // filled in pairs (a game needs two players): a room with one bot first, then the room
    // with the fewest. Two places in each stay free for people.
    int32_t best = -1;
    long bestKey = 0;
    bool first = true;
    for (const auto& [id, room] : FCore.Rooms()) {
        if (!room.Game || room.Config.MembersOnly) continue;
        const bool firstRoom = first;
        first = false;
        if (room.Bans.count(LowerAscii(bot.Name))) continue;
        const long bots = std::count_if(room.Users.begin(), room.Users.end(),
                                        [this](int32_t u) { return !IsHuman(u); });
        // With MaxUsers 10 up to 8 bots settle here; max(1, ...) still lets one into a room for
        // two. The second test counts people too.
        if (bots >= std::max(1, room.Config.MaxUsers - 2) ||
            static_cast<int32_t>(room.Users.size()) >= room.Config.MaxUsers)
            continue;
        // The lowest key wins, and the earlier room wins a tie. With 3, 0 and 1 bots in three
        // rooms the keys are 3, 0 and -1, so the bot goes to the third and makes a pair.
        const long key = firstRoom && bots < 3 ? -2 : bots == 1 ? -1 : bots;
        if (best < 0 || key < bestKey) {
            best = id;
            bestKey = key;
        }
    }
    if (best >= 0) FCore.Join(bot, best);
}

bool TBots::IsHuman(int32_t id) {
    const TServerUser* user = FCore.FindUser(id);
    return user && !user->IsBot;
}

// The upper bound is excluded: Pause(1500, 4000) gives 1500 to 3999 ms, or 250 to 665 ms when
// fast. max(1, ...) keeps the modulus from being zero.
int64_t TBots::Pause(int lowMs, int highMs) {
    if (FFast) {
        lowMs /= 6;
        highMs /= 6;
    }
    return lowMs +
           static_cast<int64_t>(FRandom() % static_cast<uint32_t>(std::max(1, highMs - lowMs)));
}

double TBots::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(FRandom);
}

void TBots::Tick(int64_t now) {
    std::erase_if(FBrains, [this](const TBrain& b) { return FCore.FindUser(b.Id) == nullptr; });
    for (TBrain& brain : FBrains)
        if (TServerUser* bot = FCore.FindUser(brain.Id)) Think(brain, *bot, now);
}

void TBots::Think(TBrain& brain, TServerUser& bot, int64_t now) {
    if (brain.PrivateAt >= 0 && now >= brain.PrivateAt) {
        brain.PrivateAt = -1;
        FCore.Chat(bot, kPrivateLine, kNoRoom, brain.PrivateTo, brain.PrivateText);
    }
    const TServerRoom* room = FCore.FindRoom(bot.RoomId);
    if (!room || !room->Game) {
        // Banned from a room or back in the lobby: find a game again after a while.
        if (brain.SayAt < 0) brain.SayAt = now + Pause(5000, 15000);
        // Here SayAt times the search for a room, so a line still waiting from the old room is
        // dropped when it falls due. If Place finds nothing, the next Tick starts a new wait.
        if (now >= brain.SayAt) {
            brain.SayAt = -1;
            Place(bot);
        }
        return;
    }
    FollowGame(brain, bot, *room, now);
    Greet(brain, bot, *room, now);
    const bool anyHuman = std::any_of(room->Users.begin(), room->Users.end(),
                                      [this](int32_t u) { return IsHuman(u); });
    if (now >= brain.NextChat) {
        // Moved on even when nothing is said, so a bot without an audience tries again only after
        // another full pause.
        brain.NextChat = now + Pause(45000, 150000);
        if (anyHuman && brain.SayAt < 0) {
            // Idle lines come from a shuffled deck, so none repeats before all were said.
            const auto lines = BotChatLines();
            if (FChatDeck.empty()) {
                for (std::size_t i = 0; i < lines.size(); ++i) FChatDeck.push_back(i);
                std::shuffle(FChatDeck.begin(), FChatDeck.end(), FRandom);
            }
            brain.Say = std::string(lines[FChatDeck.back()]);
            FChatDeck.pop_back();
            brain.SayAt = now;
        }
    }
    if (brain.SayAt >= 0 && now >= brain.SayAt) {
        brain.SayAt = -1;
        FCore.Chat(bot, kRoomLine, room->Config.Id, "", brain.Say);
    }
}

void TBots::FollowGame(TBrain& brain, TServerUser& bot, const TServerRoom& room, int64_t now) {
    const TRoomGame& game = *room.Game;
    // Plans are made once per change of state, game or round, and those of the phase before are
    // cancelled. With 30000 ms left the caption falls 4500 to 18000 ms from now, well inside the
    // phase.
    if (game.State() != brain.State || game.GameNumber() != brain.Game ||
        game.Round() != brain.Round) {
        brain.State = game.State();
        brain.Game = game.GameNumber();
        brain.Round = game.Round();
        brain.CaptionAt = brain.VoteAt = -1;
        const double left = game.TimeLeftMs(now);
        if (brain.State == gsPicture)
            brain.CaptionAt = now + static_cast<int64_t>(left * Uniform(0.15, 0.6));
        if (brain.State == gsVoting)
            brain.VoteAt = now + static_cast<int64_t>(left * Uniform(0.2, 0.7));
        const TRoundOutcome& outcome = game.LastOutcome();
        if (brain.State == gsEnding && outcome.GameOver && outcome.GameWinnerId != bot.Id &&
            brain.SayAt < 0 && FRandom() % 3 == 0) {
            brain.Say = "gg " + outcome.GameWinnerName;
            brain.SayAt = now + Pause(800, 2500);
        }
    }
    if (brain.CaptionAt >= 0 && now >= brain.CaptionAt) {
        brain.CaptionAt = -1;
        const std::string text = ChooseCaption(game);
        const float typing = static_cast<float>(Uniform(120.0, 350.0));
        FCore.Caption(bot, room.Config.Id, game.GameNumber(), text, typing);
    }
    if (brain.VoteAt >= 0 && now >= brain.VoteAt) {
        brain.VoteAt = -1;
        std::vector<int> choices;
        const auto& captions = game.Captions();
        // A vote is a position in game.Captions(), so positions are gathered. If the list holds
        // just the bot's own caption, it does not vote.
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (captions[i].AuthorId != bot.Id) choices.push_back(static_cast<int>(i));
        if (!choices.empty())
            FCore.Vote(bot, room.Config.Id, game.GameNumber(), choices[FRandom() % choices.size()]);
    }
}

void TBots::Greet(TBrain& brain, const TServerUser& bot, const TServerRoom& room, int64_t now) {
    std::vector<int32_t> humans;
    int32_t greeter = 0;
    for (int32_t id : room.Users) {
        if (IsHuman(id))
            humans.push_back(id);
        else if (!greeter)
            greeter = id;
    }
    // One bot, the first in room order, greets for the room, so a newcomer is not welcomed by
    // several.
    if (greeter == bot.Id && brain.SayAt < 0) {
        for (int32_t id : humans)
            if (std::find(brain.KnownHumans.begin(), brain.KnownHumans.end(), id) ==
                brain.KnownHumans.end()) {
                if (const TServerUser* human = FCore.FindUser(id)) {
                    brain.Say = "hi " + human->Name + "!";
                    brain.SayAt = now + Pause(1500, 4000);
                }
                break;
            }
    }
    // Refreshed on every pass, by bots that do not greet too, so one that takes over the greeting
    // does not welcome people it already saw. Someone who leaves and returns counts as new.
    brain.KnownHumans = std::move(humans);
}

}  // namespace kep::server
