#pragma once
// What bots say: captions that fit almost any picture, chat lines, and bot names.
#include <span>
#include <string_view>

namespace kep::server {

std::span<const std::string_view> BotCaptions();
std::span<const std::string_view> BotChatLines();
std::span<const std::string_view> BotNames();

} // namespace kep::server
