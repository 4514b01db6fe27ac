#pragma once
// Waits for what a test needs instead of sleeping a guessed time: the condition is checked
// until it holds or the (generous) time is up, so a loaded machine makes a test slower,
// never wrong.
#include <chrono>
#include <thread>

namespace kep::test {

template <class TCondition>
bool WaitUntil(TCondition&& holds, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (holds()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace kep::test
