/*
 * Replaces a file in one step by preparing the new content under a temporary name in the same
 * folder and renaming it over the target, which keeps the rename within one file system.
 */
#include "server/uSafeFile.h"

#include "platform/uFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kep::server {

namespace {

[[noreturn]] void Fail(const std::string& temporary, int error) {
    // unlink may change errno, so callers pass the error in by value.
    if (!temporary.empty()) ::unlink(temporary.c_str());
    throw ESafeFile(std::strerror(error));
}

}  // namespace

void WriteFileSafely(const std::string& path, std::span<const char> bytes, mode_t mode) {
    std::vector<char> temporary(path.begin(), path.end());
    // The string_view leaves out the literal's terminator, so it is added by hand; mkostemp then
    // replaces the X's in place.
    for (const char c : std::string_view(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) Fail({}, errno);
    int error = 0;
    if (::fchmod(fd, mode) != 0 ||
        !WriteAllBytes(fd, std::string_view(bytes.data(), bytes.size())) || ::fsync(fd) != 0)
        error = errno;
    // An earlier error is kept, as it is nearer the cause.
    if (::close(fd) != 0 && error == 0) error = errno;
    const std::string name(temporary.data());
    if (error != 0) Fail(name, error);
    // Only a file that is wholly there and as long as it should be replaces the old one.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) Fail(name, errno);
    if (static_cast<std::size_t>(st.st_size) != bytes.size()) Fail(name, EIO);
    if (::rename(name.c_str(), path.c_str()) != 0) Fail(name, errno);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw ESafeFile(std::strerror(errno));
    error = ::fsync(dir) != 0 ? errno : 0;
    ::close(dir);
    // EINVAL means that the file system can't flush folders, which is accepted.
    if (error != 0 && error != EINVAL) throw ESafeFile(std::strerror(error));
}

}  // namespace kep::server
