#include "uDataProtection.h"
#include "uFiles.h"

#include "uException.h"
#include "uRegistry.h"
#include "uSharedLibrary.h"

#include <sodium.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kep {

namespace {

constexpr std::size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr std::size_t kMacBytes = crypto_secretbox_MACBYTES;

std::mutex gKeyMutex;  // the file name override, and making the key file
std::string gKeyFileName;

std::string ErrorText(int err) { return std::system_category().message(err); }

// libsodium is opened when a password is first protected or read, not at program start:
// the first window needs it only when a password is stored.
#define ZUMVO_SODIUM_FUNCTIONS(X) \
    X(sodium_init)                \
    X(sodium_memzero)             \
    X(sodium_bin2hex)             \
    X(sodium_hex2bin) X(randombytes_buf) X(crypto_secretbox_easy) X(crypto_secretbox_open_easy)

#define ZUMVO_SODIUM_MEMBER(name) ZUMVO_API_MEMBER(, name)
struct TSodiumApi {
    ZUMVO_SODIUM_FUNCTIONS(ZUMVO_SODIUM_MEMBER)
};
#undef ZUMVO_SODIUM_MEMBER

// Loaded and started once, whichever thread comes first; throws Exception when it cannot be.
const TSodiumApi& Sodium() {
    static const TLibraryApi<TSodiumApi> api("libsodium.so.23",
                                             [](TSharedLibrary& library, TSodiumApi& sodium) {
#define ZUMVO_SODIUM_RESOLVE(name) ZUMVO_API_RESOLVE(library, sodium, , name)
                                                 ZUMVO_SODIUM_FUNCTIONS(ZUMVO_SODIUM_RESOLVE)
#undef ZUMVO_SODIUM_RESOLVE
                                             });
    const TSodiumApi& sodium = api.Get();
    static const int result = sodium.sodium_init();
    if (result < 0) throw Exception("Cannot start the crypto library for password protection");
    return sodium;
}

// Key bytes that do not outlive their use.
struct TKey {
    const TSodiumApi& Sodium;
    std::array<unsigned char, kKeyBytes> Bytes{};
    explicit TKey(const TSodiumApi& sodium) : Sodium(sodium) {}
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    ~TKey() { Sodium.sodium_memzero(Bytes.data(), Bytes.size()); }
};

struct TWipedBytes {
    const TSodiumApi& Sodium;
    std::vector<unsigned char> Bytes;
    TWipedBytes(const TSodiumApi& sodium, std::size_t size) : Sodium(sodium), Bytes(size) {}
    ~TWipedBytes() { Sodium.sodium_memzero(Bytes.data(), Bytes.size()); }
};

std::string KeyError(const std::string& fileName, const std::string& what) {
    return "The password key file \"" + fileName + "\" " + what;
}

// false when there is no key file; throws when there is one that cannot serve.
// What is wrong with the file for a key, or empty when it is a regular file of key size.
std::string KeyFileProblem(const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "is a folder, not a regular file" : "is not a regular file";
    if (st.st_size != static_cast<off_t>(kKeyBytes))
        return "has " + std::to_string(st.st_size) + " bytes instead of " +
               std::to_string(kKeyBytes) +
               "; it is left as it is, since replacing it would lose every stored password";
    return std::string();
}

bool ReadKey(const std::string& fileName, TKey& key) {
    // Looked at before it is opened: opening a named pipe would wait for a writer, and a
    // link to a device would read without end.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) return false;
        throw Exception(KeyError(fileName, "cannot be read: " + ErrorText(err)));
    }
    if (const std::string problem = KeyFileProblem(st); !problem.empty())
        throw Exception(KeyError(fileName, problem));
    // Never blocking, should the file be swapped for a pipe meanwhile; checked again once open.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return false;
        throw Exception(KeyError(fileName, "cannot be read: " + ErrorText(err)));
    }
    std::string problem;
    if (::fstat(fd, &st) != 0) {
        problem = "cannot be read: " + ErrorText(errno);
    } else if (problem = KeyFileProblem(st); !problem.empty()) {
    } else {
        // A key others can read protects nothing: close it up again.
        if ((st.st_mode & 077) != 0) (void)::fchmod(fd, 0600);
        std::size_t got = 0;
        while (got < kKeyBytes) {
            const ssize_t n = ::read(fd, key.Bytes.data() + got, kKeyBytes - got);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (n == 0 || errno != EINTR) {
                problem =
                    n == 0 ? std::string("ends early") : "cannot be read: " + ErrorText(errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!problem.empty()) throw Exception(KeyError(fileName, problem));
    return true;
}

// Writes a fresh key beside the final name and links it into place, so the key file is
// either whole or absent, and a key another process made first is kept and used.
void MakeKey(const std::string& fileName, TKey& key) {
    const auto slash = fileName.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = fileName.substr(0, slash);
        if (!ForceFolders(folder, 0700))
            throw Exception(KeyError(
                fileName, "cannot be made: the folder \"" + folder + "\" cannot be created"));
    }
    key.Sodium.randombytes_buf(key.Bytes.data(), key.Bytes.size());

    static std::atomic<unsigned> counter{0};
    const std::string temp =
        fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw Exception(KeyError(fileName, "cannot be made: " + ErrorText(errno)));
    int err = 0;
    if (::fchmod(fd, 0600) != 0) err = errno;  // whatever the umask
    if (err == 0 &&
        !WriteAllBytes(fd, std::string_view(reinterpret_cast<const char*>(key.Bytes.data()),
                                            key.Bytes.size())))
        err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    bool raced = false;
    if (err == 0 && ::link(temp.c_str(), fileName.c_str()) != 0) {
        if (errno == EEXIST)
            raced = true;
        else
            err = errno;
    }
    ::unlink(temp.c_str());
    if (err != 0) throw Exception(KeyError(fileName, "cannot be made: " + ErrorText(err)));
    if (raced && !ReadKey(fileName, key))
        throw Exception(KeyError(fileName, "vanished while it was made"));
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string KeyFileName() {
    {
        const std::lock_guard<std::mutex> lock(gKeyMutex);
        if (!gKeyFileName.empty()) return gKeyFileName;
    }
    return KepConfigFolder() + "user.key";
}

void SetKeyFileName(std::string fileName) {
    const std::lock_guard<std::mutex> lock(gKeyMutex);
    gKeyFileName = std::move(fileName);
}

bool LooksProtected(std::string_view text) {
    if (text.size() < 2 * (kNonceBytes + kMacBytes) || text.size() % 2 != 0) return false;
    for (const char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

std::string ProtectText(const std::string& plain) {
    const TSodiumApi& sodium = Sodium();
    const std::string fileName = KeyFileName();
    TKey key(sodium);
    {
        const std::lock_guard<std::mutex> lock(gKeyMutex);
        if (!ReadKey(fileName, key)) MakeKey(fileName, key);
    }
    std::vector<unsigned char> box(kNonceBytes + kMacBytes + plain.size());
    sodium.randombytes_buf(box.data(), kNonceBytes);
    sodium.crypto_secretbox_easy(box.data() + kNonceBytes,
                                 reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                 box.data(), key.Bytes.data());
    std::string hex(box.size() * 2 + 1, '\0');
    sodium.sodium_bin2hex(hex.data(), hex.size(), box.data(), box.size());
    hex.pop_back();  // the terminator
    return hex;
}

std::optional<std::string> UnprotectText(const std::string& hex) {
    if (!LooksProtected(hex)) return std::nullopt;
    const TSodiumApi& sodium = Sodium();
    const std::string fileName = KeyFileName();
    TKey key(sodium);
    {
        const std::lock_guard<std::mutex> lock(gKeyMutex);
        if (!ReadKey(fileName, key)) return std::nullopt;  // nothing was ever protected here
    }
    std::vector<unsigned char> box(hex.size() / 2);
    std::size_t length = 0;
    if (sodium.sodium_hex2bin(box.data(), box.size(), hex.data(), hex.size(), nullptr, &length,
                              nullptr) != 0 ||
        length != box.size())
        return std::nullopt;
    const std::size_t size = box.size() - kNonceBytes - kMacBytes;
    TWipedBytes plain(sodium, size + 1);  // never a null buffer, even for the empty text
    if (sodium.crypto_secretbox_open_easy(plain.Bytes.data(), box.data() + kNonceBytes,
                                          box.size() - kNonceBytes, box.data(),
                                          key.Bytes.data()) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(plain.Bytes.data()), size);
}

}  // namespace kep
