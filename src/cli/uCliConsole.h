#pragma once
// Where the terminal client's lines go and its typed lines come from: a plain stream (for
// scripts, pipes and --plain) or the line editor on a terminal.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace kep::cli {

class TCliInput;

class TCliConsole {
public:
    virtual ~TCliConsole() = default;

    // Lines of safe, visible text (already wrapped), each printed as one line.
    virtual void PrintLine(const std::string& line) = 0;
    // Terminal drawing (a picture's escapes) written as it is, on lines of its own.
    virtual void PrintDrawing(const std::string& drawing) = 0;
    // Columns of the terminal; 0 when not a terminal (no wrapping, no pictures).
    virtual int Width() const { return 0; }
    virtual int Height() const { return 0; }
    // The editor's prompt; ignored where nothing is edited.
    virtual void SetPrompt(const std::string&) {}
    // Starts reading typed lines.
    virtual void Start() = 0;

    std::function<void(const std::string& line)> OnLine;
    std::function<void()> OnEnd;
};

// Standard input line by line and a stream for the output.
class TCliStreamConsole : public TCliConsole {
public:
    explicit TCliStreamConsole(std::ostream& out);
    ~TCliStreamConsole() override;

    void PrintLine(const std::string& line) override;
    void PrintDrawing(const std::string&) override {}
    void Start() override;

private:
    std::ostream& FOut;
    std::unique_ptr<TCliInput> FInput;
};

}  // namespace kep::cli
