// The pack reader on arbitrary files, opened both ways, with and without a program key,
// every entry extracted. A pack may be refused with a kep::Exception; a crash, a sanitizer
// report, another exception or an allocation past the limits is a fault.
#include "storage/zpackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// One file per run, overwritten with each input.
const std::string& InputPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/fuzz_zpackage-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { std::remove(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

void Write(const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    if (std::fclose(file) != 0) std::abort();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Write(data, size);
    for (const bool onDemand : {true, false}) {
        Exercise(onDemand, 0);
        Exercise(onDemand, kep::kSkinKey);
    }
    return 0;
}
