#pragma once
// Files the service writes whole (photos, the rooms file, drawn pictures): written to a
// temporary file beside the target, flushed to the disk, checked, renamed over the target
// and the folder flushed after it. A failure leaves the old file as it was.
#include "platform/uException.h"

#include <span>
#include <string>
#include <sys/types.h>

namespace kep::server {

class ESafeFile : public Exception {
public:
    using Exception::Exception;
};

// Throws ESafeFile with the reason (e.g. "No space left on device").
void WriteFileSafely(const std::string& path, std::span<const char> bytes, mode_t mode = 0600);

}  // namespace kep::server
