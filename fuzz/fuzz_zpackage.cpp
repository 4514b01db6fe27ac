// The pack reader on arbitrary files, opened both ways, with and without a program key,
// every entry extracted. A pack may be refused with a kep::Exception; a crash, a sanitizer
// report, another exception or an allocation past the limits is a fault.
#include "storage/uZPackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// One file per run, overwritten with each input. It is unlinked at once and opened by its
// descriptor's name, so nothing is left behind however the run ends.
int InputFile() {
    static const int fd = [] {
        char pattern[] = "/tmp/fuzz_zpackage-XXXXXX";
        const int handle = ::mkstemp(pattern);
        if (handle < 0) std::abort();
        ::unlink(pattern);
        return handle;
    }();
    return fd;
}

const std::string& InputPath() {
    static const std::string path = "/proc/self/fd/" + std::to_string(InputFile());
    return path;
}

void Write(const uint8_t* data, std::size_t size) {
    if (::ftruncate(InputFile(), 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put =
            ::pwrite(InputFile(), data + done, size - done, static_cast<off_t>(done));
        if (put <= 0) std::abort();
        done += static_cast<std::size_t>(put);
    }
}

void Exercise(bool onDemand, int64_t programKey) {
    kep::TZPackage pack;
    pack.SetKey(programKey);
    pack.SetMaxExtractSize(std::size_t{4} << 20);
    try {
        pack.Open(InputPath(), onDemand);
    } catch (const kep::Exception&) {
        return;
    }
    kep::TMemoryStream stream;
    for (std::size_t i = 0; i < pack.EntryCount(); ++i) {
        stream.Clear();
        try {
            if (!pack.Extract(pack.EntryName(i), stream)) std::abort();  // names always match
        } catch (const kep::Exception&) {
            if (stream.Size() != 0) std::abort();  // a failure leaves the destination
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Write(data, size);
    for (const bool onDemand : {true, false}) {
        Exercise(onDemand, 0);
        Exercise(onDemand, kep::kSkinKey);
    }
    return 0;
}
