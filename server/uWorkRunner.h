#pragma once
// Runs slow work (password hashing) away from the game thread and hands the result back to
// it. The inline runner does both at once, for tests and the fuzzer.
#include <functional>

namespace kep::server {

class TWorkRunner {
public:
    virtual ~TWorkRunner() = default;
    // work runs somewhere else; done runs afterwards on the game thread. False, with
    // nothing run, when too much work is waiting already.
    [[nodiscard]] virtual bool Run(std::function<void()> work, std::function<void()> done) = 0;
};

class TInlineWorkRunner final : public TWorkRunner {
public:
    bool Run(std::function<void()> work, std::function<void()> done) override {
        work();
        done();
        return true;
    }
};

}  // namespace kep::server
