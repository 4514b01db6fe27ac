#pragma once
// The real zumvo-server program on free ports, for what only a whole process shows (its
// memory, a kill -9).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kep::test {

// The real program on free ports, killed with the object if still running.
class TProgram {
public:
    explicit TProgram(const std::vector<std::string>& arguments);
    ~TProgram() { Kill(); }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    void Kill();
    pid_t Pid() const { return FPid; }
    // The process's peak resident memory so far (VmHWM), in KiB; 0 when unknown.
    long PeakKiB() const;

    uint16_t GamePort = 0;
    uint16_t WebPort = 0;

private:
    pid_t FPid = -1;
};

}  // namespace kep::test
