/*
 * Picks what bots say from fixed tables. A reply splits the line into lower-case words and takes
 * the first topic that shares one, then falls back to question answers and at last to general
 * ones. The caller supplies the random number, so the same input gives the same answer, and no
 * state is kept between calls. The spans handed out view static tables and stay valid for the
 * whole run.
 */
#include "server/uPhrases.h"

#include "platform/uText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kep::server {

namespace {

// The count is part of the type: a longer list does not compile, but a shorter one leaves empty
// captions at the end, so change both together.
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
    "Pixel",   "Doodle", "Scribbles", "Crayon", "Smudge", "Sketchy", "Inky",  "Brushy",
    "Palette", "Blotch", "Squiggle",  "Tinker", "Dabble", "Chalky",  "Easel", "Swatch",
};

// Unused word slots are empty strings, which the search skips. A word must be in lower-case ASCII
// letters and digits, since Words yields nothing else to match it.
struct TReplyTopic {
    std::array<std::string_view, 6> Words;  // any of them, as a whole word
    std::array<std::string_view, 3> Answers;  // "%s" is the speaker's name
};

// The order decides when a line fits several topics: "hi, nice picture" gets a greeting, because
// that row comes before the one about pictures.
constexpr std::array<TReplyTopic, 8> kTopics = {{
    {{"hi", "hello", "hey", "hiya", "yo", "howdy"},
     {"hey %s!", "hi %s, good luck this round", "welcome %s"}},
    {{"bye", "cya", "goodnight", "later", "gn", ""}, {"bye %s!", "see you %s", "night %s"}},
    {{"gg", "wp", "congrats", "congratulations", "", ""},
     {"gg!", "well played", "gg, next one's mine"}},
    {{"lol", "haha", "lmao", "rofl", "hehe", ""}, {"haha", ":D", "lol, fair"}},
    {{"thanks", "thank", "ty", "thx", "", ""}, {"any time %s", "no problem", "you're welcome"}},
    {{"caption", "captions", "vote", "voted", "votes", ""},
     {"vote for the funny one!", "mine's the best, obviously", "tough choice this round"}},
    {{"picture", "pic", "image", "drawing", "colours", "colors"},
     {"who draws these?", "I see a cat in it, somehow", "strange one, this picture"}},
    {{"bot", "bots", "robot", "", "", ""},
     {"beep boop", "who, me?", "I'm just here for the Tokens"}},
}};

constexpr std::array<std::string_view, 6> kQuestionAnswers = {
    "hmm, no idea", "good question %s", "ask me after this round",
    "maybe?",       "I'd say yes",      "not sure, %s",
};
constexpr std::array<std::string_view, 6> kAnyAnswers = {
    "true",   "ha, nice one %s", "fair enough", "focus, the next picture's coming",
    "agreed", "same here",
};
constexpr std::array<std::string_view, 3> kPrivateAnswers = {
    "Hi %s! I'm one of the house bots: I play so that games get going. Have fun!",
    "Hello %s, I'm a bot, so I'm better at captions than at chatting. Good luck!",
    "Hey %s! Bot here. Invite your friends, the games are better with people.",
};

// Only the first %s is replaced, so a pattern may hold one at most. A name that itself contains %s
// is not expanded again, and a pattern without it comes back unchanged.
std::string Fill(std::string_view pattern, const std::string& name) {
    std::string out(pattern);
    if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, name);
    return out;
}

// ASCII letters and digits make words, whatever the locale; any other byte (UTF-8 text
// included) ends one.
bool IsWordByte(char c) {
    const char lower = LowerAsciiChar(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
}

// Splits at each byte that IsWordByte refuses: "GG, you're 1st!" gives gg, you, re and 1st.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line) {
        if (IsWordByte(c)) {
            word += LowerAsciiChar(c);
        } else if (!word.empty()) {
            // Only a filled word is pushed, so a run of separators adds no empty words.
            words.push_back(word);
            word.clear();
        }
    }
    // A line that ends in a word has no separator to close it.
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

// Whole words are compared, so "this" does not set off "hi". The remainder of random picks the
// answer: for a greeting, 7 % 3 is 1, which gives "hi %s, good luck this round" with the name
// filled in.
std::string BotReply(std::string_view line, const std::string& name, uint32_t random) {
    const std::vector<std::string> words = Words(line);
    for (const TReplyTopic& topic : kTopics)
        for (const std::string_view w : topic.Words)
            if (!w.empty() && std::find(words.begin(), words.end(), w) != words.end())
                return Fill(topic.Answers[random % topic.Answers.size()], name);
    // Reached only when no topic matched, so "who drew the picture?" gets a picture answer. The
    // mark may stand anywhere in the line.
    if (line.find('?') != std::string_view::npos)
        return Fill(kQuestionAnswers[random % kQuestionAnswers.size()], name);
    // An empty line ends here too, so there is an answer for any input.
    return Fill(kAnyAnswers[random % kAnyAnswers.size()], name);
}

// The choice depends on random alone, not on what the private message said: 5 % 3 picks the last
// answer.
std::string BotPrivateAnswer(const std::string& name, uint32_t random) {
    return Fill(kPrivateAnswers[random % kPrivateAnswers.size()], name);
}

std::span<const std::string_view> BotCaptions() { return kCaptions; }
std::span<const std::string_view> BotChatLines() { return kChatLines; }
std::span<const std::string_view> BotNames() { return kNames; }

}  // namespace kep::server
