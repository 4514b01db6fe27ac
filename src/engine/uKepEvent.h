#pragma once
// TKepEvent, one single-subscriber event of the engine, and TKepSubscription, the owned
// hold a window keeps on it. Subscribing puts a handler in front of whatever handled the
// event before; destroying the subscription takes it out again, so the one before is back,
// in whatever order holds are dropped. A handler that runs is kept alive by the call, so
// it may drop its own subscription (or have it replaced) while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kep {

class TKepSubscription {
public:
    TKepSubscription() = default;
    explicit TKepSubscription(std::function<void()> release) : FRelease(std::move(release)) {}
    ~TKepSubscription() { Reset(); }
    TKepSubscription(TKepSubscription&& other) noexcept
        : FRelease(std::exchange(other.FRelease, nullptr)) {}
    TKepSubscription& operator=(TKepSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            FRelease = std::exchange(other.FRelease, nullptr);
        }
        return *this;
    }
    TKepSubscription(const TKepSubscription&) = delete;
    TKepSubscription& operator=(const TKepSubscription&) = delete;

    bool Active() const { return static_cast<bool>(FRelease); }
    // Puts the previous handler back now.
    void Reset() {
        if (auto release = std::exchange(FRelease, nullptr)) release();
    }

private:
    std::function<void()> FRelease;
};

// A set of holds released together (a window's, in the reverse order of taking).
class TKepSubscriptions {
public:
    TKepSubscriptions() = default;
    ~TKepSubscriptions() { Clear(); }
    TKepSubscriptions(const TKepSubscriptions&) = delete;
    TKepSubscriptions& operator=(const TKepSubscriptions&) = delete;

    TKepSubscriptions& operator+=(TKepSubscription subscription) {
        FHolds.push_back(std::move(subscription));
        return *this;
    }
    void Clear() {
        while (!FHolds.empty()) {
            TKepSubscription last = std::move(FHolds.back());
            FHolds.pop_back();
        }
    }
    bool Empty() const { return FHolds.empty(); }

private:
    std::vector<TKepSubscription> FHolds;
};

template <typename Signature>
class TKepEvent;

template <typename... Args>
class TKepEvent<void(Args...)> {
public:
    using THandler = std::function<void(Args...)>;

    TKepEvent() = default;
    TKepEvent(const TKepEvent&) = delete;
    TKepEvent& operator=(const TKepEvent&) = delete;

    // A plain assignment sets the handler under every subscription (the engine's own
    // default, a test's probe); subscriptions still come first.
    TKepEvent& operator=(THandler handler) {
        FState->Base = handler ? std::make_shared<const THandler>(std::move(handler)) : nullptr;
        return *this;
    }
    TKepEvent& operator=(std::nullptr_t) {
        FState->Base = nullptr;
        return *this;
    }

    [[nodiscard]] TKepSubscription Subscribe(THandler handler) {
        const uint64_t id = FState->NextId++;
        FState->Layers.push_back({id, std::make_shared<const THandler>(std::move(handler))});
        return TKepSubscription([weak = std::weak_ptr<TState>(FState), id] {
            const auto state = weak.lock();
            if (!state) return;  // the engine went first
            auto& layers = state->Layers;
            for (auto it = layers.begin(); it != layers.end(); ++it)
                if (it->Id == id) {
                    // Freed after the erase: a handler that runs keeps its own copy.
                    const auto held = std::move(it->Handler);
                    layers.erase(it);
                    return;
                }
        });
    }

    explicit operator bool() const {
        const auto handler = Current();
        return handler && *handler;
    }

    void operator()(Args... args) const {
        // The copy keeps the handler alive if it unsubscribes itself.
        if (const auto handler = Current(); handler && *handler) (*handler)(args...);
    }

    // The number of subscriptions in front of the plain handler.
    std::size_t SubscriberCount() const { return FState->Layers.size(); }

private:
    struct TLayer {
        uint64_t Id;
        std::shared_ptr<const THandler> Handler;
    };
    struct TState {
        std::shared_ptr<const THandler> Base;
        std::vector<TLayer> Layers;
        uint64_t NextId = 1;
    };

    std::shared_ptr<const THandler> Current() const {
        return FState->Layers.empty() ? FState->Base : FState->Layers.back().Handler;
    }

    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

}  // namespace kep
