#pragma once
// Inflates the data of one pack entry: a zlib stream, whose two header bytes are skipped,
// or raw deflate data when the bytes do not begin with a valid zlib header. Inflation stops
// at the final deflate block; what follows it (the Adler-32 trailer) is not looked at.
#include "storage/uZPackage_memorystream.h"

#include <cstddef>
#include <cstdint>

#include <zlib.h>

namespace kep {

class TEntryInflater {
public:
    // Appends to the end of out (not at its position), at most limit bytes; inputSize, the
    // stored size, sizes the first allocation.
    TEntryInflater(TMemoryStream& out, std::size_t limit, std::size_t inputSize);
    ~TEntryInflater();
    TEntryInflater(const TEntryInflater&) = delete;
    TEntryInflater& operator=(const TEntryInflater&) = delete;

    // The next bytes of the data, in order; the first call gets at least the first two
    // bytes when there are two. True once the final block is done: later bytes are not
    // needed. Throws EZPackageError (with the reason only) on bad data or past the limit.
    bool Feed(const uint8_t* data, std::size_t count);
    // Takes the bytes produced into out's size; throws EZPackageError when the final block was
    // never reached.
    void Finish();

private:
    std::size_t Room();
    [[noreturn]] void Overflow() const;

    z_stream FStream{};
    bool FReady = false;
    bool FStarted = false;
    bool FDone = false;
    TMemoryStream& FOut;
    std::size_t FBase;  // size of out before the first byte of ours
    std::size_t FProduced = 0;
    std::size_t FLimit;
    std::size_t FFirstStep;
};

// Two bytes that open a zlib stream (RFC 1950): method 8, window at most 32 KiB, check
// bits right.
bool IsZlibHeader(uint8_t cmf, uint8_t flg);

}  // namespace kep
