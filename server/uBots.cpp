#include "server/uBots.h"

#include "protocol/uVocabulary.h"
#include "server/uPhrases.h"

#include <algorithm>

namespace kep::server {

namespace {

constexpr uint8_t kRoomLine = 1;

} // namespace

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
}

std::string TBots::FreeName(std::size_t index, TAccounts& accounts) {
    const auto names = BotNames();
    std::string base(names[index % names.size()]);
    if (index >= names.size()) base += std::to_string(index / names.size() + 1);
    std::string name = base;
    for (int n = 2; accounts.FindMember(name) || FCore.FindUserByName(name); ++n)
        name = base + std::to_string(n);
    return name;
}

void TBots::Place(TServerUser& bot) {
    // Fill the open rooms one after another, leaving two places in each for people.
    for (const auto& [id, room] : FCore.Rooms()) {
        if (!room.Game || room.Config.MembersOnly) continue;
        const auto bots = std::count_if(room.Users.begin(), room.Users.end(),
                                        [this](int32_t u) { return !IsHuman(u); });
        if (bots < std::max(1, room.Config.MaxUsers - 2) &&
            static_cast<int32_t>(room.Users.size()) < room.Config.MaxUsers &&
            FCore.Join(bot, id).empty())
            return;
    }
}

bool TBots::IsHuman(int32_t id) {
    const TServerUser* user = FCore.FindUser(id);
    return user && !user->IsBot;
}

int64_t TBots::Pause(int lowMs, int highMs) {
    if (FFast) {
        lowMs /= 6;
        highMs /= 6;
    }
    return lowMs + static_cast<int64_t>(FRandom() % static_cast<uint32_t>(std::max(1, highMs - lowMs)));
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
    const TServerRoom* room = FCore.FindRoom(bot.RoomId);
    if (!room || !room->Game) {
        // Banned from a room or back in the lobby: find a game again after a while.
        if (brain.SayAt < 0) brain.SayAt = now + Pause(5000, 15000);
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
        brain.NextChat = now + Pause(45000, 150000);
        if (anyHuman && brain.SayAt < 0) {
            brain.Say = std::string(Pick(BotChatLines()));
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
    if (game.State() != brain.State || game.GameNumber() != brain.Game ||
        game.Round() != brain.Round) {
        brain.State = game.State();
        brain.Game = game.GameNumber();
        brain.Round = game.Round();
        brain.CaptionAt = brain.VoteAt = -1;
        const double left = game.TimeLeftMs(now);
        if (brain.State == gsPicture) brain.CaptionAt = now + static_cast<int64_t>(left * Uniform(0.15, 0.6));
        if (brain.State == gsVoting) brain.VoteAt = now + static_cast<int64_t>(left * Uniform(0.2, 0.7));
        const TRoundOutcome& outcome = game.LastOutcome();
        if (brain.State == gsEnding && outcome.GameOver && outcome.GameWinnerId != bot.Id &&
            brain.SayAt < 0 && FRandom() % 3 == 0) {
            brain.Say = "gg " + outcome.GameWinnerName;
            brain.SayAt = now + Pause(800, 2500);
        }
    }
    if (brain.CaptionAt >= 0 && now >= brain.CaptionAt) {
        brain.CaptionAt = -1;
        const std::string text(Pick(BotCaptions()));
        const float typing = static_cast<float>(Uniform(120.0, 350.0));
        FCore.Caption(bot, room.Config.Id, game.GameNumber(), text, typing);
    }
    if (brain.VoteAt >= 0 && now >= brain.VoteAt) {
        brain.VoteAt = -1;
        std::vector<int> choices;
        const auto& captions = game.Captions();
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
    brain.KnownHumans = std::move(humans);
}

} // namespace kep::server
