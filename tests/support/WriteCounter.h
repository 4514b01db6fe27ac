#pragma once
// Counts the writes or the reads of one file in a folder. A write replaces the file whole,
// so a rename onto its name (or a close after writing it in place) is one write; a read
// is one close of the file opened only to read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace kep::test {

class TFileEventCounter {
public:
    // Counts the events of counted; watched may add others, to part events that the
    // queue would otherwise fold into one when they come back to back.
    TFileEventCounter(const std::filesystem::path& folder, std::string name, uint32_t counted,
                      uint32_t watched = 0)
        : FFd(::inotify_init1(IN_NONBLOCK)), FName(std::move(name)), FCounted(counted) {
        ::inotify_add_watch(FFd, folder.c_str(), counted | watched);
    }
    ~TFileEventCounter() { ::close(FFd); }
    TFileEventCounter(const TFileEventCounter&) = delete;
    TFileEventCounter& operator=(const TFileEventCounter&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(FFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && (e->mask & FCounted) != 0 && FName == e->name) ++FCount;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return FCount;
    }

private:
    int FFd;
    std::string FName;
    uint32_t FCounted;
    int FCount = 0;
};

class TWriteCounter : public TFileEventCounter {
public:
    TWriteCounter(const std::filesystem::path& folder, std::string name)
        : TFileEventCounter(folder, std::move(name), IN_MOVED_TO | IN_CLOSE_WRITE) {}
};

class TReadCounter : public TFileEventCounter {
public:
    TReadCounter(const std::filesystem::path& folder, std::string name)
        : TFileEventCounter(folder, std::move(name), IN_CLOSE_NOWRITE, IN_OPEN) {}
};

}  // namespace kep::test
