/*
 * Starts at the opening marker and hops from segment to segment by their stored lengths, checking
 * Huffman tables on the way; after a scan header it goes byte by byte until the next real marker.
 * The first problem found is returned as text. Data that simply ends between segments or inside a
 * scan is accepted, as is anything after the end marker.
 */
#include "platform/uJpegCheck.h"

namespace kep {

namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kDHT = 0xC4, kTEM = 0x01;
constexpr std::size_t kMaxSymbols = 256;

bool IsRestart(uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

// One segment may hold several tables back to back: an id byte, 16 counts, then as many symbols as
// the counts add up to. An empty segment passes.
std::string CheckHuffmanTables(std::span<const uint8_t> segment) {
    std::size_t at = 0;
    while (at < segment.size()) {
        if (segment.size() - at < 17) return "a Huffman table is cut short";
        std::size_t symbols = 0;
        for (std::size_t i = 1; i <= 16; ++i) symbols += segment[at + i];
        if (symbols > kMaxSymbols) return "a Huffman table has more than 256 symbols";
        at += 17;
        if (segment.size() - at < symbols) return "a Huffman table's symbols are cut short";
        at += symbols;
    }
    return std::string();
}

} // namespace

std::string CheckJpegStructure(std::span<const uint8_t> data) {
    if (data.size() < 2 || data[0] != 0xFF || data[1] != kSOI) return "not a JPEG file";
    std::size_t at = 2;
    bool inScan = false;
    while (at < data.size()) {
        if (inScan) {
            // Entropy-coded data: only 0xFF followed by a marker byte ends it.
            if (data[at] != 0xFF) {
                ++at;
                continue;
            }
            if (at + 1 >= data.size()) return std::string();
            const uint8_t next = data[at + 1];
            // Stuffed zeros and restart markers belong to the scan and are skipped whole. After FF
            // FF only one byte is skipped, since the second FF may begin a marker, as in FF FF D9.
            if (next == 0x00 || IsRestart(next) || next == 0xFF) {
                at += next == 0xFF ? 1 : 2;
                continue;
            }
            inScan = false;
            continue;
        }
        if (data[at] != 0xFF) return "a marker is missing between segments";
        while (at < data.size() && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= data.size()) return std::string();
        const uint8_t marker = data[at++];
        if (marker == kEOI) return std::string();
        if (marker == kSOI || marker == kTEM || IsRestart(marker)) continue;
        if (data.size() - at < 2) return "a segment length is cut short";
        // Big-endian, and it counts its own two bytes: 00 43 is 67, leaving a body of 65. A length
        // below 2 would make the subtraction for the body wrap around.
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2) return "a segment has an impossible length";
        if (data.size() - at < length) return "a segment runs past the end of the file";
        const std::span<const uint8_t> body = data.subspan(at + 2, length - 2);
        if (marker == kDHT) {
            if (std::string error = CheckHuffmanTables(body); !error.empty()) return error;
        }
        at += length;
        if (marker == kSOS) inScan = true;
    }
    return std::string();
}

} // namespace kep
