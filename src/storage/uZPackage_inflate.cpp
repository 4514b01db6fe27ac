#include "storage/uZPackage_inflate.h"

#include "storage/uZPackage.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace kep {

namespace {

constexpr std::size_t kMinStep = 64 * 1024;
// zlib counts in 32-bit units; no single call is given more than this.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

}  // namespace

bool IsZlibHeader(uint8_t cmf, uint8_t flg) {
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

TEntryInflater::TEntryInflater(TMemoryStream& out, std::size_t limit, std::size_t inputSize)
    : FOut(out), FBase(out.Size()), FLimit(limit) {
    // Most of our content compresses by less than 4:1; a larger ratio costs a regrowth,
    // and memory reserved but never written costs no pages.
    const std::size_t guess = inputSize > SIZE_MAX / 4 ? SIZE_MAX : inputSize * 4;
    FFirstStep = std::max(kMinStep, guess);
    // Raw inflate: the header is checked (and skipped) by hand, the trailer never read.
    if (inflateInit2(&FStream, -MAX_WBITS) != Z_OK)
        throw EZPackageError("the decompressor cannot start");
    FReady = true;
}

TEntryInflater::~TEntryInflater() {
    if (FReady) inflateEnd(&FStream);
}

void TEntryInflater::Overflow() const {
    throw EZPackageError("the content grows past the limit of " + std::to_string(FLimit) +
                         " bytes");
}

// Room for the next call: what the memory holds past our bytes, never more than one byte
// past the limit (that byte tells an entry of exactly the limit from a larger one).
std::size_t TEntryInflater::Room() {
    const std::size_t ceiling = FLimit == SIZE_MAX ? SIZE_MAX : FLimit + 1;
    if (FProduced >= ceiling) Overflow();
    std::size_t room = FOut.Capacity() - FBase - FProduced;
    if (room == 0) {
        const std::size_t step =
            std::min(FProduced == 0 ? FFirstStep : FProduced, ceiling - FProduced);
        FOut.Reserve(FBase + FProduced + step);
        room = FOut.Capacity() - FBase - FProduced;
    }
    return std::min({room, ceiling - FProduced, kMaxCall});
}

bool TEntryInflater::Feed(const uint8_t* data, std::size_t count) {
    if (FDone) return true;
    if (!FStarted) {
        FStarted = true;
        if (count >= 2 && IsZlibHeader(data[0], data[1])) {
            if (data[1] & 0x20)
                throw EZPackageError("the data needs a preset dictionary, which packs lack");
            data += 2;
            count -= 2;
        }
    }
    for (;;) {
        if (FStream.avail_in == 0 && count > 0) {
            const std::size_t part = std::min(count, kMaxCall);
            FStream.next_in = const_cast<Bytef*>(data);
            FStream.avail_in = static_cast<uInt>(part);
            data += part;
            count -= part;
        }
        const std::size_t room = Room();
        FStream.next_out = FOut.Memory() + FBase + FProduced;
        FStream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&FStream, Z_NO_FLUSH);
        FProduced += room - FStream.avail_out;
        if (FProduced > FLimit) Overflow();
        switch (result) {
            case Z_STREAM_END:
                FDone = true;
                return true;
            case Z_OK:
            case Z_BUF_ERROR:  // no progress: wants more input, or room
                break;
            case Z_MEM_ERROR:
                throw EZPackageError("the decompressor ran out of memory");
            default:
                throw EZPackageError(FStream.msg ? FStream.msg
                                                 : "the data is not valid deflate data");
        }
        // Room left over means zlib took all it was given: the next bytes must come.
        if (FStream.avail_out != 0 && FStream.avail_in == 0 && count == 0) return false;
    }
}

void TEntryInflater::Finish() {
    FOut.SetFilledSize(FBase + FProduced);
    if (!FDone) throw EZPackageError("the compressed data ends before its final block");
}

}  // namespace kep
