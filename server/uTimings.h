#pragma once
// How long each game state lasts and how many rounds make a game.
namespace kep::server {

struct TGameTimings {
    int PrepareMs = 6000;
    int PictureMs = 60000;
    int VotingMs = 30000;
    int CaptionsMs = 8000;
    int EndingMs = 8000;
    int RoundsPerGame = 5;

    // For trying things out and for tests: a round in about seven seconds.
    static TGameTimings Fast() { return {1000, 2000, 2000, 1000, 1000, 3}; }
};

}  // namespace kep::server
