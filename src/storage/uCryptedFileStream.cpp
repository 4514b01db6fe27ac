/*
 * Reads and writes a file through an XOR cipher whose key stream comes from two 64-bit registers,
 * q starting at the file key and r at the program key. Each 8-byte block is combined with q ^ r,
 * after which q steps once and r twice. The key depends on the keys and the file position alone,
 * so Read and Write share Cipher and may start anywhere after a Seek. FPosition is handed to pread
 * and pwrite, so the descriptor's own offset plays no part. Cipher caches the registers of the
 * block where it stopped, which makes sequential access cheap.
 */
#include "storage/uCryptedFileStream.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kep {

namespace {

// A multiple of 8, so a long write that starts on a block boundary has each later part start on
// one too.
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr std::size_t kMaxCall = std::size_t{1} << 30;  // bytes per system call
// q repeats after 64 blocks; r, moving two steps a block, after 32, so 64 covers both.
constexpr std::size_t kPeriod = 64;  // blocks, once both registers are in their cycles
constexpr uint64_t kSettleBlocks = 128;  // blocks after which every register has settled

// x is -2^k for some k in 0..63.
bool InCycle(int64_t x) {
    if (x >= 0) return false;
    // Negated as unsigned because INT64_MIN has no positive counterpart in int64_t. For -8 the
    // magnitude is 8, and 8 & 7 is 0.
    const uint64_t magnitude = 0 - static_cast<uint64_t>(x);
    return (magnitude & (magnitude - 1)) == 0;
}

// Zero, or in the cycle: the register repeats every 64 steps from here.
bool Settled(int64_t x) { return x == 0 || InCycle(x); }

// Whole blocks are XORed as native integers; the swap makes the key's lowest byte meet the block's
// first byte on either byte order, as the byte-by-byte path does.
uint64_t ToLittleEndian(uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(v);
    return v;
}

// Seeded once per thread from the system's entropy source: packs written in the same clock
// tick still get different keys.
double RandomUnit() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

int64_t RandomFileKey() {
    uint64_t key = 0;
    for (int part = 0; part < 4; ++part) {
        // Rounding gives 0..65535, so the mask drops nothing; part 1 fills bits 16 to 31.
        const auto value = static_cast<uint64_t>(std::lround(RandomUnit() * 65535.0));
        key |= (value & 0xFFFF) << (16 * part);
    }
    return static_cast<int64_t>(key);
}

std::string SystemText(int error) { return std::system_category().message(error); }

}  // namespace

// Halves x and moves its lowest bit into the sign: 6 gives 3, and 3 gives INT64_MIN + 1. A
// negative value shrinks to -1, which gives INT64_MIN: -5, -2, -1, INT64_MIN. So every nonzero
// start ends in the cycle of negative powers of two, while zero stays zero.
int64_t StepRegister(int64_t x) {
    const int64_t half = x / 2;  // truncated toward zero
    const uint64_t odd = static_cast<uint64_t>(x & 1) << 63;
    return static_cast<int64_t>(static_cast<uint64_t>(half) | odd);
}

int64_t AdvanceRegister(int64_t x, uint64_t n) {
    for (; n > 0; --n) {
        if (x == 0) return 0;
        if (InCycle(x)) {
            // Index i in the cycle holds -2^(63-i): i = 0 is INT64_MIN, i = 63 is -1, and
            // one step moves from i to i+1 mod 64.
            const int k = std::countr_zero(0 - static_cast<uint64_t>(x));
            // n is what remains after the single steps. For x = -8 and n = 70: k is 3, the index
            // 60, and (60 + 6) % 64 = 2, which is -2^61. This jump keeps a seek far into a file
            // cheap.
            const uint64_t index = (static_cast<uint64_t>(63 - k) + n % 64) % 64;
            return static_cast<int64_t>(0 - (uint64_t{1} << (63 - index)));
        }
        x = StepRegister(x);
    }
    return x;
}

TCryptedFileStream::TCryptedFileStream(const std::string& fileName, TFileMode mode)
    : FFileName(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::OpenRead:
            flags |= O_RDONLY;
            break;
        case TFileMode::OpenWrite:
            flags |= O_WRONLY;
            break;
        case TFileMode::OpenReadWrite:
            flags |= O_RDWR;
            break;
        case TFileMode::Create:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    do {
        FHandle = ::open(fileName.c_str(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        throw EFileStreamError(
            (mode == TFileMode::Create ? "Cannot create file \"" : "Cannot open file \"") +
            fileName + "\". " + SystemText(error));
    }
    struct stat info {};
    // Opening a directory for reading succeeds, so it has to be turned away here. The handle is
    // closed by hand because the destructor does not run when the constructor throws.
    if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFileStreamError("Cannot open file \"" + fileName + "\". " + SystemText(EISDIR));
    }
}

TCryptedFileStream::~TCryptedFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

void TCryptedFileStream::Fail(const char* action, int error) const {
    throw EFileStreamError(std::string("Cannot ") + action + " file \"" + FFileName + "\". " +
                           SystemText(error));
}

void TCryptedFileStream::UseKeys(int64_t programKey, int64_t fileKey) {
    FEnciphered = true;
    FProgramKey = programKey;
    FFileKey = fileKey;
    // The cached registers were derived from the previous keys.
    FCacheValid = false;
}

void TCryptedFileStream::SetKey(int64_t programKey, int64_t fileKey) {
    UseKeys(programKey, fileKey == kRandomFileKey ? RandomFileKey() : fileKey);
}

// Takes fileKey literally, even when it equals kRandomFileKey, which SetKey would replace with a
// fresh key.
void TCryptedFileStream::SetStoredKey(int64_t programKey, int64_t fileKey) {
    UseKeys(programKey, fileKey);
}

int64_t TCryptedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = FPosition;
    if (origin == TSeekOrigin::End) base = Size();
    int64_t target = 0;
    // FPosition is unchanged when this throws. A target beyond the end is accepted; a Read there
    // returns 0.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw EFileStreamError("Cannot move to position " + std::to_string(offset) + " in file \"" +
                               FFileName + "\"");
    FPosition = target;
    return FPosition;
}

int64_t TCryptedFileStream::Size() const {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0) Fail("examine", errno);
    return static_cast<int64_t>(info.st_size);
}

std::size_t TCryptedFileStream::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(FHandle, bytes + done, std::min(count - done, kMaxCall),
                                    static_cast<off_t>(FPosition) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("read", errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    // Must run before FPosition moves, as the key belongs to the position the bytes came from.
    Cipher(bytes, done, FPosition);
    FPosition += static_cast<int64_t>(done);
    return done;
}

std::size_t TCryptedFileStream::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> copy;
    // The caller's bytes are const, so they are enciphered in this copy, at most one chunk at a
    // time.
    if (FEnciphered) copy.resize(std::min(count, kWriteChunk));
    std::size_t done = 0;
    while (done < count) {
        const std::size_t part = FEnciphered ? std::min(count - done, kWriteChunk) : count - done;
        const uint8_t* source = bytes + done;
        if (FEnciphered) {
            std::memcpy(copy.data(), source, part);
            Cipher(copy.data(), part, FPosition);
            source = copy.data();
        }
        std::size_t written = 0;
        while (written < part) {
            const ssize_t put =
                ::pwrite(FHandle, source + written, std::min(part - written, kMaxCall),
                         static_cast<off_t>(FPosition) + static_cast<off_t>(written));
            if (put < 0) {
                if (errno == EINTR) continue;
                Fail("write", errno);
            }
            // Without this a call that writes nothing would loop forever.
            if (put == 0) Fail("write", ENOSPC);
            written += static_cast<std::size_t>(put);
        }
        // Moves on only after a complete part: if 100000 enciphered bytes fail in the second part,
        // FPosition is 65536 past the start.
        FPosition += static_cast<int64_t>(part);
        done += part;
    }
    return count;
}

void TCryptedFileStream::Cipher(uint8_t* bytes, std::size_t count, int64_t position) {
    if (!FEnciphered || count == 0 || position < 0) return;
    uint64_t pos = static_cast<uint64_t>(position);
    const uint64_t end = pos + count;
    if (FStartBlock > 0) {
        // Blocks before FStartBlock stay plain, yet still count in the key stream. With
        // FStartBlock 2, position 10 and 20 bytes, 6 bytes are skipped and 14 are enciphered from
        // block 2.
        const uint64_t first = static_cast<uint64_t>(FStartBlock) * 8;
        if (first >= end) return;
        if (pos < first) {
            bytes += first - pos;
            pos = first;
        }
    }
    std::size_t left = static_cast<std::size_t>(end - pos);
    uint64_t block = pos / 8;

    int64_t q, r;
    // Registers can only step forward, so an earlier block starts again from the keys: block 5
    // needs 5 steps of q and 10 of r.
    if (FCacheValid && block >= FCacheBlock) {
        q = AdvanceRegister(FCacheQ, block - FCacheBlock);
        r = AdvanceRegister(FCacheR, 2 * (block - FCacheBlock));
    } else {
        q = AdvanceRegister(FFileKey, block);
        r = AdvanceRegister(FProgramKey, 2 * block);
    }

    // A block cut by the start or the end of the range, byte by byte.
    const auto partial = [&](unsigned from, std::size_t n) {
        const uint64_t key = static_cast<uint64_t>(q ^ r);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] ^= static_cast<uint8_t>(key >> (8 * (from + i)));
        bytes += n;
        left -= n;
    };

    const unsigned offset = static_cast<unsigned>(pos % 8);
    if (offset != 0) {
        const std::size_t n = std::min<std::size_t>(left, 8 - offset);
        partial(offset, n);
        // Position 13 with 2 bytes covers offsets 5 and 6, so the block is unfinished and the
        // registers must not step; a following call at 15 uses the same key.
        if (offset + n < 8) {
            // The range ended inside this block: the state at its start stays cached.
            FCacheValid = true;
            FCacheBlock = block;
            FCacheQ = q;
            FCacheR = r;
            return;
        }
        q = StepRegister(q);
        r = StepRegister(StepRegister(r));
        ++block;
    }
    const auto wholeBlock = [&](uint64_t key) {
        uint64_t v;
        // Copied through v because bytes may not be aligned for a 64-bit access.
        std::memcpy(&v, bytes, 8);
        v ^= key;
        std::memcpy(bytes, &v, 8);
        bytes += 8;
        left -= 8;
    };
    // Both registers settle into their cycles within about 128 blocks (or stay zero); from
    // then on the key blocks repeat every 64 blocks and come from a table.
    const uint64_t walk = Settled(q) && Settled(r) ? 0 : kSettleBlocks;
    for (uint64_t n = 0; left >= 8 && n < walk; ++n) {
        wholeBlock(ToLittleEndian(static_cast<uint64_t>(q ^ r)));
        q = StepRegister(q);
        r = StepRegister(StepRegister(r));
        ++block;
    }
    if (left >= 8 * kPeriod && Settled(q) && Settled(r)) {
        uint64_t table[kPeriod];
        // Copies, so that q and r still describe the current block when they are advanced below.
        int64_t tq = q, tr = r;
        for (std::size_t i = 0; i < kPeriod; ++i) {
            table[i] = ToLittleEndian(static_cast<uint64_t>(tq ^ tr));
            tq = StepRegister(tq);
            tr = StepRegister(StepRegister(tr));
        }
        // Taken before the loops, which lower left. With 1100 bytes: 137 blocks, two rounds of 64
        // and a rest of 9, leaving 4 bytes for the final partial block.
        const uint64_t blocks = left / 8;
        while (left >= 8 * kPeriod)
            for (std::size_t i = 0; i < kPeriod; ++i) wholeBlock(table[i]);
        const std::size_t rest = left / 8;
        for (std::size_t i = 0; i < rest; ++i) wholeBlock(table[i]);
        q = AdvanceRegister(q, blocks);
        r = AdvanceRegister(r, 2 * blocks);
        block += blocks;
    }
    // Takes the whole blocks left when fewer than 512 bytes remained for the table.
    while (left >= 8) {
        wholeBlock(ToLittleEndian(static_cast<uint64_t>(q ^ r)));
        q = StepRegister(q);
        r = StepRegister(StepRegister(r));
        ++block;
    }
    if (left > 0) partial(0, left);  // state at this block's start stays cached
    // The cached block is the one holding the next position: 20 bytes from 0 end in block 2, where
    // position 20 continues.
    FCacheValid = true;
    FCacheBlock = block;
    FCacheQ = q;
    FCacheR = r;
}

}  // namespace kep
