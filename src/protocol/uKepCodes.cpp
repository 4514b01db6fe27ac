#include "protocol/uKepCodes.h"

#include <array>

namespace kep {

namespace {

using TNameTable = std::array<const char*, 256>;

constexpr TNameTable MakeClientNames() {
    // Starts as all nullptr, which is what a number without a code returns.
    TNameTable names{};
#define KEP_CODE_NAME(name, code) names[code] = #name;
    KEP_CLIENT_CODES(KEP_CODE_NAME)
#undef KEP_CODE_NAME
    return names;
}

constexpr TNameTable MakeServerNames() {
    TNameTable names{};
#define KEP_CODE_NAME(name, code) names[code] = #name;
    KEP_SERVER_CODES(KEP_CODE_NAME)
#undef KEP_CODE_NAME
    return names;
}

constexpr TNameTable kClientNames = MakeClientNames();
constexpr TNameTable kServerNames = MakeServerNames();

constexpr int CountNames(const TNameTable& names) {
    int count = 0;
    for (const char* name : names)
        if (name != nullptr) ++count;
    return count;
}

// A code written twice in a table would silently lose a name.
#define KEP_CODE_ONE(name, code) +1
// Expands to 0 +1 +1 ..., one per table line: two lines with the same code would fill one slot,
// and the count would fall short.
static_assert(CountNames(kClientNames) == 0 KEP_CLIENT_CODES(KEP_CODE_ONE));
static_assert(CountNames(kServerNames) == 0 KEP_SERVER_CODES(KEP_CODE_ONE));
#undef KEP_CODE_ONE

}  // namespace

const char* ClientCodeName(uint8_t code) { return kClientNames[code]; }
const char* ServerCodeName(uint8_t code) { return kServerNames[code]; }

}  // namespace kep
