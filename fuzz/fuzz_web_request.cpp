// The service's own reading of a web request: the head followed to its end under its size
// cap, checked for bodies it does not take, and every Range header in it planned against a
// file whose size the first bytes pick.
// A plan must keep to the file, to a handful of ranges and to ranges that do not overlap;
// anything else (a crash, a sanitizer report, a huge allocation) is a fault.
#include "server/uByteRanges.h"
#include "server/uHttpHead.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace kep::server;

bool StartsNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

void CheckPlan(std::string_view value, uint64_t size) {
    const TRangePlan plan = PlanByteRanges(value, size);
    if (plan.Answer != TRangeAnswer::Partial) {
        if (!plan.Ranges.empty() && plan.Answer == TRangeAnswer::Whole) std::abort();
        return;
    }
    if (plan.Ranges.empty() || plan.Ranges.size() > kMaxByteRanges) std::abort();
    for (std::size_t i = 0; i < plan.Ranges.size(); ++i) {
        const TByteRange& r = plan.Ranges[i];
        if (r.Length == 0 || r.First >= size || r.Length > size - r.First) std::abort();
        for (std::size_t j = 0; j < i; ++j) {
            const TByteRange& o = plan.Ranges[j];
            if (r.First < o.First + o.Length && o.First < r.First + r.Length) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The file's size: small ones, where the edges are, most of the time.
    const uint64_t fileSize = data[0] & 0x80 ? uint64_t{data[1]} << (data[0] & 0x3f) : data[1];
    const std::string_view request(reinterpret_cast<const char*>(data + 2), size - 2);

    // Fed in pieces as the stream hands them out; the pieces must add up to one scan.
    THeadScanner whole, pieces;
    const std::size_t head = whole.Feed(request);
    std::size_t taken = 0;
    for (std::size_t at = 0;
         at < request.size() && pieces.State() == THeadScanner::TState::InHead;) {
        const std::size_t step = 1 + (at * 7) % 13;
        const std::string_view piece = request.substr(at, step);
        taken += pieces.Feed(piece);
        at += piece.size();
    }
    if (taken != head || pieces.State() != whole.State() ||
        whole.Size() > THeadScanner::kMaxHead + 1)
        std::abort();
    if (whole.State() == THeadScanner::TState::TooLong) return 0;

    const THeadRefusal refusal = CheckHead(request.substr(0, head));
    if ((refusal.Status == nullptr) != (refusal.Text == nullptr)) std::abort();

    std::string_view lines = request.substr(0, head);
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (StartsNoCase(line, "range:")) CheckPlan(line.substr(6), fileSize);
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    return 0;
}
