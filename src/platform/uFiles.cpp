#include "platform/uFiles.h"

#include "platform/uException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace kep {

namespace {
std::string ErrorText(int err) { return std::system_category().message(err); }
}  // namespace

bool WriteAllBytes(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: 5 of 12 bytes written leave 7 for the next
        // round.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const auto fail = [&](int err) {
        throw Exception("Cannot write the file \"" + path + "\": " + ErrorText(err));
    };
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) fail(EISDIR);
    if (exists && ::access(target.c_str(), W_OK) != 0) fail(errno);

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // 0666 lets the umask decide, as for any new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail(errno);
    }
    if (fd < 0) fail(EEXIST);

    int err = 0;
    if (!WriteAllBytes(fd, bytes)) err = errno;
    if (err == 0 && exists && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    // On the disk before it takes the old file's name: a crash leaves the old or the new.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        fail(err);
    }
    // And the new name itself on the disk.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const int synced = ::fsync(dir);
    const int syncError = errno;
    ::close(dir);
    if (synced != 0 && syncError != EINVAL && syncError != EROFS) fail(syncError);
}

std::optional<std::string> ReadWholeFile(const std::string& path, int* error) {
    const auto failed = [&](int err) -> std::optional<std::string> {
        if (error) *error = err;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    std::string content;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EISDIR;
    } else {
        char buffer[16384];
        for (;;) {
            // Reads until the end is reported, not up to st_size, which may change meanwhile.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                content.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                err = errno;
                break;
            }
        }
    }
    ::close(fd);
    if (err != 0) return failed(err);
    return content;
}

}  // namespace kep
