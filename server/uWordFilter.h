#pragma once
// Clean rooms mask a short list of rude words, whole words only, whatever their case.
#include <string>
#include <string_view>

namespace kep::server {

std::string MaskRudeWords(std::string_view text);

}  // namespace kep::server
