#pragma once
// TSignalPipe: SIGTERM, SIGINT and SIGHUP turned into a readable descriptor, so that the
// program's event loop ends the program the ordinary way. The handler itself only writes
// the signal's number into a pipe (the one thing safe to do there); the loop watches
// ReadFd and calls TakeSignal. One pipe at a time in the process; the destructor puts the
// default handlers back.
#include <initializer_list>

namespace kep {

class TSignalPipe {
public:
    explicit TSignalPipe(std::initializer_list<int> numbers);
    ~TSignalPipe();
    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

    int ReadFd() const { return FRead; }
    // The next signal that arrived, or 0 when none waits.
    int TakeSignal();

private:
    int FRead = -1;
    int FWrite = -1;
    int FSignals[8] = {};
    int FSignalCount = 0;
};

}  // namespace kep
