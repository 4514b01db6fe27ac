/*
 * Turns a Range header into a plan of byte ranges for a file of a known size. The list is read
 * element by element; one that breaks the syntax, goes over maxRanges or overlaps another makes
 * the function return the untouched whole plan, and the ranges gathered so far are dropped. Valid
 * ranges are cut to the file, and those that lie past its end are left out.
 */
#include "server/uByteRanges.h"

#include <charconv>

namespace kep::server {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only, no sign, no overflow.
bool Number(std::string_view s, uint64_t& value) {
    // 19 digits give at most 9999999999999999999, which is below 2^64, so the value fits.
    if (s.empty() || s.size() > 19) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return std::from_chars(s.data(), s.data() + s.size(), value).ec == std::errc();
}

// Folds only a, so b must be given in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

TRangePlan PlanByteRanges(std::string_view header, uint64_t size, std::size_t maxRanges) {
    TRangePlan whole;
    const std::size_t equals = header.find('=');
    if (header.empty() || equals == std::string_view::npos ||
        !EqualsNoCase(Trim(header.substr(0, equals)), "bytes"))
        return whole;
    std::string_view rest = header.substr(equals + 1);
    TRangePlan plan;
    std::size_t asked = 0;
    bool any = false;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view spec = Trim(rest.substr(0, comma));
        if (!spec.empty()) {
            // Counted before anything is kept: a long list costs no more than a short one.
            if (++asked > maxRanges) return whole;
            const std::size_t dash = spec.find('-');
            if (dash == std::string_view::npos) return whole;
            const std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
            uint64_t first = 0, last = 0;
            any = true;
            if (a.empty()) {
                if (!Number(b, last)) return whole;
                // The last N bytes.
                if (last > 0 && size > 0) {
                    // "-500" on 2000 bytes gives First 1500 and Length 500; on 300 bytes it gives
                    // the whole file, 0 and 300.
                    const uint64_t length = last < size ? last : size;
                    plan.Ranges.push_back({size - length, length});
                }
            } else {
                if (!Number(a, first)) return whole;
                if (b.empty()) {
                    last = size ? size - 1 : 0;
                } else if (!Number(b, last) || last < first) {
                    return whole;
                }
                // "900-1999" on 1000 bytes is cut to First 900 and Length 100. On an empty file
                // nothing passes this test.
                if (first < size) {
                    if (last >= size) last = size - 1;
                    plan.Ranges.push_back({first, last - first + 1});
                }
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!any) return whole;
    // The header was well formed, but no range touches the file, as with "-0" or a start at or
    // past size.
    if (plan.Ranges.empty()) {
        plan.Answer = TRangeAnswer::Unsatisfiable;
        return plan;
    }
    // Ranges that just touch are allowed: for 0-99 and 100-199 the second comparison is 100 < 100,
    // which is false.
    for (std::size_t i = 0; i < plan.Ranges.size(); ++i)
        for (std::size_t j = i + 1; j < plan.Ranges.size(); ++j) {
            const TByteRange& x = plan.Ranges[i];
            const TByteRange& y = plan.Ranges[j];
            if (x.First < y.First + y.Length && y.First < x.First + x.Length) return whole;
        }
    plan.Answer = TRangeAnswer::Partial;
    return plan;
}

}  // namespace kep::server
