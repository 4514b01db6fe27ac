#pragma once
// Standard input read line by line inside the event loop, never blocking it.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

namespace kep::cli {

class TCliInput : public QObject {
public:
    explicit TCliInput(QObject* parent = nullptr);

    std::function<void(const std::string&)> OnLine;
    std::function<void()> OnEnd;

private:
    void ReadAvailable();

    std::unique_ptr<QSocketNotifier> FNotifier;
    std::string FPending;
};

}  // namespace kep::cli
