#pragma once
// What bots say: captions that fit almost any picture, chat lines, and bot names.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kep::server {

std::span<const std::string_view> BotCaptions();
std::span<const std::string_view> BotChatLines();
std::span<const std::string_view> BotNames();

// A bot's answer to a room line by name, chosen by what the line is about; random picks
// among the fitting answers.
std::string BotReply(std::string_view line, const std::string& name, uint32_t random);
// A bot's answer to a private message.
std::string BotPrivateAnswer(const std::string& name, uint32_t random);

}  // namespace kep::server
