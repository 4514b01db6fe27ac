#pragma once
// Whole-file reads and writes. A write replaces the file at once: a fresh file beside it,
// renamed over it, so a failure leaves the old file as it was.
#include <optional>
#include <string>
#include <string_view>

namespace kep {

// Every byte to the descriptor, through interrupted writes; false with errno set on failure.
bool WriteAllBytes(int fd, std::string_view data);

// Replaces the file with the bytes. A symbolic link stays a link to the file it names; an
// existing file keeps its permission bits, a new one gets 0666 less the umask. Throws
// Exception "Cannot write the file ...: reason".
void ReplaceFile(const std::string& path, std::string_view bytes);

// The whole regular file, or nullopt with the reason in *error (ENOENT when missing,
// EISDIR when it is not a regular file).
std::optional<std::string> ReadWholeFile(const std::string& path, int* error = nullptr);

}  // namespace kep
