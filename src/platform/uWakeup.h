#pragma once
// A wake-up call between threads: one side signals, the other waits for it (or polls its
// descriptor beside a socket). Signals before a wait are not lost; several signals before
// one wait count once.
namespace kep {

class TWakeup {
public:
    TWakeup();
    ~TWakeup();
    TWakeup(const TWakeup&) = delete;
    TWakeup& operator=(const TWakeup&) = delete;

    void Signal();
    // True when signalled within timeoutMs (-1: no limit); the signal is taken.
    bool Wait(int timeoutMs);
    // Takes a pending signal without waiting; true when there was one.
    bool Take();
    // For poll() beside other descriptors (readable while signalled).
    int Fd() const { return FFd; }

private:
    int FFd;
};

}  // namespace kep
