#pragma once
// Values shared between threads, each guarded by its own lock. No method calls out while
// holding its lock, so two holders can never deadlock each other.
#include "uDateTime.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kep {

template <typename T>
class TLockedValue {
public:
    explicit TLockedValue(T initial = T{}) : FValue(std::move(initial)) {}
    T Get() const {
        std::lock_guard<std::mutex> g(FLock);
        return FValue;
    }
    void Set(T value) {
        std::lock_guard<std::mutex> g(FLock);
        FValue = std::move(value);
    }
    // Returns the value and puts a fresh one in its place, in one step.
    T Exchange(T value) {
        std::lock_guard<std::mutex> g(FLock);
        std::swap(FValue, value);
        return value;
    }

private:
    mutable std::mutex FLock;
    T FValue;
};

using TLockedString = TLockedValue<std::string>;
using TLockedBoolean = TLockedValue<bool>;
using TLockedDateTime = TLockedValue<TDateTime>;

// First in, first out; the list owns its elements (use std::unique_ptr for objects).
template <typename T>
class TLockedList {
public:
    void Add(T item) {
        std::lock_guard<std::mutex> g(FLock);
        FItems.push_back(std::move(item));
    }
    std::optional<T> PullFirst() {
        std::lock_guard<std::mutex> g(FLock);
        if (FItems.empty()) return std::nullopt;
        T item = std::move(FItems.front());
        FItems.pop_front();
        return item;
    }
    void Clear() {
        std::deque<T> gone;
        {
            std::lock_guard<std::mutex> g(FLock);
            gone.swap(FItems);
        }
        // Elements are released outside the lock.
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> g(FLock);
        return FItems.size();
    }
    bool Any(const std::function<bool(const T&)>& pred) const {
        std::lock_guard<std::mutex> g(FLock);
        for (const T& item : FItems)
            if (pred(item)) return true;
        return false;
    }
    std::vector<T> Snapshot() const requires std::is_copy_constructible_v<T> {
        std::lock_guard<std::mutex> g(FLock);
        return std::vector<T>(FItems.begin(), FItems.end());
    }

private:
    mutable std::mutex FLock;
    std::deque<T> FItems;
};

}  // namespace kep
