#include "uThreadName.h"

#include <pthread.h>

namespace kep {

std::string CutThreadName(const std::string& name) {
    if (name.size() <= kMaxThreadNameLength) return name;
    std::size_t n = kMaxThreadNameLength;
    // Back off to the start of a UTF-8 character, so the name stays valid text.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

void SetCurrentThreadName(const std::string& name) {
    // Naming is a help for debuggers only; a refusal is not worth an error.
    (void)pthread_setname_np(pthread_self(), CutThreadName(name).c_str());
}

std::string CurrentThreadName() {
    char buffer[kMaxThreadNameLength + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return std::string();
    return buffer;
}

}  // namespace kep
