#pragma once
// The one exception base: every error carries a message text.
#include <stdexcept>
#include <string>

namespace kep {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kep
