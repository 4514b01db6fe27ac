#include "server/uPhrases.h"

#include <array>

namespace kep::server {

namespace {

constexpr std::array<std::string_view, 36> kCaptions = {
    "I told you to turn left at the big blob.",
    "Modern art, or my attempt at breakfast?",
    "This is what happens when the cat holds the brush.",
    "Five minutes before the meeting, everything is fine.",
    "Not pictured: my patience.",
    "When the weather app says 'partly colourful'.",
    "The view from my desk on a Monday.",
    "Mum, can we keep it?",
    "Somewhere in here is my car key.",
    "Proof that geometry has feelings.",
    "Holiday photos, as described by my uncle.",
    "The plan was simple. The result was not.",
    "I asked for a minimalist logo.",
    "Nobody panic, it's supposed to look like that.",
    "Live footage of my thoughts during an exam.",
    "Ten out of ten, would squint again.",
    "The sequel was better.",
    "When you press every button at once.",
    "And this is where we keep the good snacks.",
    "Day three without coffee.",
    "This one's going on the fridge.",
    "Accidentally opened the camera in selfie mode.",
    "It looked bigger in the shop.",
    "The universe, explained in shapes.",
    "Me pretending I understood the instructions.",
    "Tuesday, but make it dramatic.",
    "The calm before the group project.",
    "Still better than my handwriting.",
    "Weather forecast: a chance of circles.",
    "Plot twist: it was upside down the whole time.",
    "Grandma's new screensaver.",
    "The last thing the pixels saw.",
    "Behold, the ancient ruins of my diet.",
    "This is fine. Everything is fine.",
    "My houseplant's dream journal.",
    "Somebody call the colour police.",
};

constexpr std::array<std::string_view, 16> kChatLines = {
    "hi all",
    "this picture is something else",
    "anyone else hungry?",
    "lol",
    "good one",
    "haha",
    "ok I have a caption, it's a good one",
    "brb, tea",
    "back",
    "these colours though",
    "nice round everyone",
    "who drew these?",
    "I always vote for the funniest, promise",
    "so close last time",
    "gg",
    "one more round!",
};

constexpr std::array<std::string_view, 16> kNames = {
    "Pixel",  "Doodle", "Scribbles", "Crayon", "Smudge", "Sketchy", "Inky",   "Brushy",
    "Palette", "Blotch", "Squiggle", "Tinker", "Dabble", "Chalky",  "Easel",  "Swatch",
};

} // namespace

std::span<const std::string_view> BotCaptions() { return kCaptions; }
std::span<const std::string_view> BotChatLines() { return kChatLines; }
std::span<const std::string_view> BotNames() { return kNames; }

} // namespace kep::server
