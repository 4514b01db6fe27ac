#pragma once
// A small, fillable file system for full-disk tests: a tmpfs mounted on a fresh folder when
// the tests run as root. Mounted() is false otherwise (the test then skips with Why()).
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace kep::test {

class TSmallDisk {
public:
    explicit TSmallDisk(const std::filesystem::path& at, std::size_t kilobytes = 512) : FPath(at) {
        std::filesystem::create_directories(FPath);
        if (::geteuid() != 0) {
            FWhy = "a full disk needs a tmpfs of its own, and mounting one needs root";
            return;
        }
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", FPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            FWhy = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        FMounted = true;
    }
    ~TSmallDisk() {
        if (FMounted) ::umount2(FPath.c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Why() const { return FWhy; }
    const std::filesystem::path& Path() const { return FPath; }

    // Takes every free byte with one file; true when the disk is then full.
    bool Fill() const {
        const int fd =
            ::open((FPath / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const std::string block(4096, 'f');
        bool full = false;
        for (;;) {
            if (::write(fd, block.data(), block.size()) < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        // Down to the last bytes of a block a whole one could not take.
        while (::write(fd, block.data(), 1) == 1) {}
        ::close(fd);
        return full;
    }
    void Free() const { std::filesystem::remove(FPath / "filler"); }

private:
    std::filesystem::path FPath;
    std::string FWhy;
    bool FMounted = false;
};

}  // namespace kep::test
