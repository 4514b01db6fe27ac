#pragma once
// What a Range header asks of a file of a known size. Only a handful of ranges that do not
// overlap are answered in parts; anything else is answered with the whole file, which the
// standard allows, so no header can make an answer larger than a few copies of the file's
// own head.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kep::server {

constexpr std::size_t kMaxByteRanges = 5;

struct TByteRange {
    uint64_t First = 0;
    uint64_t Length = 0;
};

enum class TRangeAnswer { Whole, Partial, Unsatisfiable };

struct TRangePlan {
    TRangeAnswer Answer = TRangeAnswer::Whole;
    std::vector<TByteRange> Ranges;  // for Partial: in the order asked, within the file
};

// header: the Range header's value, empty when there is none. A header that is not a
// plain bytes range set is ignored (the whole file).
TRangePlan PlanByteRanges(std::string_view header, uint64_t size,
                          std::size_t maxRanges = kMaxByteRanges);

}  // namespace kep::server
