#pragma once
// Counts the writes of one file in a folder: the file is replaced whole each time, so a
// rename onto its name (or a close after writing it in place) is one write.
#include <filesystem>
#include <string>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace kep::test {

class TWriteCounter {
public:
    TWriteCounter(const std::filesystem::path& folder, std::string name)
        : FFd(::inotify_init1(IN_NONBLOCK)), FName(std::move(name)) {
        ::inotify_add_watch(FFd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~TWriteCounter() { ::close(FFd); }
    TWriteCounter(const TWriteCounter&) = delete;
    TWriteCounter& operator=(const TWriteCounter&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(FFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && FName == e->name) ++FCount;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return FCount;
    }

private:
    int FFd;
    std::string FName;
    int FCount = 0;
};

} // namespace kep::test
