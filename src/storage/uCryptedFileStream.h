#pragma once
// A file stream that enciphers and deciphers by absolute file position, in 8-byte blocks.
// Block b (positions 8b..8b+7) is XORed with Q(b) xor R(b) in little-endian byte order,
// where Q(0) is the file key and steps once per block, and R(0) is the program key and
// steps twice per block. Blocks below StartBlock pass unchanged (the registers still
// advance through them). Seeking, size and position are those of a plain file.
#include "platform/uException.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kep {

// A file that cannot be opened, read, written or positioned.
class EFileStreamError : public Exception {
public:
    using Exception::Exception;
};

enum class TFileMode {
    OpenRead,  // existing file, reading only
    OpenWrite,  // existing file, writing only
    OpenReadWrite,  // existing file
    Create,  // created, or emptied when it exists; reading and writing
};

enum class TSeekOrigin { Beginning, Current, End };

// One step of a key register: x halved with the quotient truncated toward zero, with bit 63
// set when x was odd. A rotation for x >= 0, not for x < 0 (-3 becomes -1).
int64_t StepRegister(int64_t x);

// n steps of StepRegister at once. Every register reaches zero or the cycle of the 64
// values -2^k (k = 63..0) within about 128 steps and then moves along that cycle, so the
// cost does not grow with n.
int64_t AdvanceRegister(int64_t x, uint64_t n);

class TCryptedFileStream {
public:
    // As a file key for SetKey: the request for a random key.
    static constexpr int64_t kRandomFileKey = -1;

    // Throws EFileStreamError with the system's reason when the file cannot be opened.
    TCryptedFileStream(const std::string& fileName, TFileMode mode);
    ~TCryptedFileStream();
    TCryptedFileStream(const TCryptedFileStream&) = delete;
    TCryptedFileStream& operator=(const TCryptedFileStream&) = delete;

    // Turns enciphering on. A file key of -1 draws a random one: four 16-bit parts, lowest
    // first, each a random number in [0, 1) times 65535, rounded. FileKey() tells which.
    void SetKey(int64_t programKey, int64_t fileKey);
    // Turns enciphering on with the file key exactly as given, -1 included: for readers,
    // whose file key comes from a pack header and is never a request.
    void SetStoredKey(int64_t programKey, int64_t fileKey);

    bool Enciphered() const { return FEnciphered; }
    int64_t ProgramKey() const { return FProgramKey; }
    int64_t FileKey() const { return FFileKey; }
    int64_t StartBlock() const { return FStartBlock; }
    void SetStartBlock(int64_t block) { FStartBlock = block; }

    // Reads up to count bytes at the position and deciphers them; returns how many the file
    // delivered (fewer only at its end). Throws EFileStreamError on a read failure.
    std::size_t Read(void* buffer, std::size_t count);
    // Enciphers a copy and writes all of it at the position; returns count. Throws
    // EFileStreamError when the file takes fewer bytes (a full disk, say).
    std::size_t Write(const void* buffer, std::size_t count);

    // Positions may lie past the end: reads there deliver nothing, writes extend the file.
    int64_t Seek(int64_t offset, TSeekOrigin origin);
    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
    int64_t Size() const;
    const std::string& FileName() const { return FFileName; }

    // XORs bytes standing at the given file position with the keystream; nothing when
    // enciphering is off. Read and Write use it; so may code that holds file bytes in memory.
    void Cipher(uint8_t* bytes, std::size_t count, int64_t position);

private:
    void UseKeys(int64_t programKey, int64_t fileKey);
    [[noreturn]] void Fail(const char* action, int error) const;

    std::string FFileName;
    int FHandle = -1;
    int64_t FPosition = 0;

    bool FEnciphered = false;
    int64_t FProgramKey = 0;
    int64_t FFileKey = 0;
    int64_t FStartBlock = 0;

    // Register state at the start of block FCacheBlock, left by the last cipher pass, so a
    // read that goes on where the last one ended steps no register twice.
    bool FCacheValid = false;
    uint64_t FCacheBlock = 0;
    int64_t FCacheQ = 0;
    int64_t FCacheR = 0;
};

}  // namespace kep
