#pragma once
// Bot players, so that one person can play a whole game alone. Bots are users without a
// socket: they join rooms, write captions, vote (never for their own caption) and chat now
// and then, each after a human-like pause, through the same checks as every user.
#include "server/uAccounts.h"
#include "server/uServerCore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kep::server {

class TBots {
public:
    // fast shortens the pauses to match the fast game timings.
    TBots(TServerCore& core, TAccounts& accounts, int count, bool fast, uint32_t seed);
    void Tick(int64_t nowMs);
    std::size_t Count() const { return FBrains.size(); }

private:
    struct TBrain {
        int32_t Id = 0;
        uint8_t State = 0xff;
        int32_t Game = -1;
        int Round = -1;
        int64_t CaptionAt = -1;
        int64_t VoteAt = -1;
        int64_t NextChat = 0;
        int64_t SayAt = -1;
        std::string Say;
        std::vector<int32_t> KnownHumans;
        int64_t PrivateAt = -1;
        std::string PrivateTo, PrivateText;
    };

    std::string FreeName(std::size_t index, TAccounts& accounts);
    void Place(TServerUser& bot);
    void Think(TBrain& brain, TServerUser& bot, int64_t now);
    void FollowGame(TBrain& brain, TServerUser& bot, const TServerRoom& room, int64_t now);
    void Greet(TBrain& brain, const TServerUser& bot, const TServerRoom& room, int64_t now);
    // A line a person sent: now and then a bot of that room answers; a private message to
    // a bot is always answered.
    void Heard(const TServerUser& from, uint8_t kind, int32_t roomId, const TServerUser* to,
               const std::string& text);
    std::string ChooseCaption(const TRoomGame& game);
    TBrain* BrainOf(int32_t id);
    bool IsHuman(int32_t id);
    int64_t Pause(int lowMs, int highMs);
    double Uniform(double low, double high);
    template <typename T>
    const T& Pick(std::span<const T> items) {
        return items[FRandom() % items.size()];
    }

    TServerCore& FCore;
    bool FFast;
    std::mt19937 FRandom;
    std::vector<TBrain> FBrains;
    std::deque<std::string> FRecentCaptions;  // the last few sent, so rounds differ
    std::vector<std::size_t> FChatDeck;  // idle lines in a shuffled order
    std::map<int32_t, int64_t> FLastReply;  // room -> when a bot last answered there
};

}  // namespace kep::server
