#pragma once
#include <string>

namespace kep {

// Linux keeps at most 15 characters of a thread's name.
constexpr std::size_t kMaxThreadNameLength = 15;
std::string CutThreadName(const std::string& name);
void SetCurrentThreadName(const std::string& name);
std::string CurrentThreadName();

}  // namespace kep
