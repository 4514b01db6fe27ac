#pragma once
// Line editing on a terminal: libedit in its unbuffered mode, fed by the event loop one key
// at a time, so that lines that arrive are printed above the line being typed and the
// typed text is drawn again below them.
#include "cli/uCliConsole.h"

#include <QSocketNotifier>

#include <memory>
#include <string>

struct editline;

namespace kep::cli {

class TCliLineEditor : public TCliConsole {
public:
    // Takes over standard input and output, which must be a terminal.
    TCliLineEditor();
    ~TCliLineEditor() override;
    TCliLineEditor(const TCliLineEditor&) = delete;
    TCliLineEditor& operator=(const TCliLineEditor&) = delete;

    void PrintLine(const std::string& line) override;
    void PrintDrawing(const std::string& drawing) override;
    int Width() const override;
    int Height() const override;
    void SetPrompt(const std::string& prompt) override;
    void Start() override;

    // Up and Down: the typed-line history to step through (empty: no line there).
    std::function<std::string()> HistoryPrevious;
    std::function<std::string()> HistoryNext;

    // For libedit's callbacks.
    const char* PromptText() const { return FPrompt.c_str(); }
    void ReplaceLine(const std::string& text);

private:
    void ReadKey();
    // Takes the prompt and the half-typed line off the screen, leaving the cursor where
    // the prompt began.
    void HideLine();
    void ShowLine();
    void Write(const std::string& bytes) const;

    editline* FEditLine = nullptr;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::string FPrompt = "> ";
    bool FEditing = false;  // raw mode, the prompt on screen
    bool FHandling = false;  // a finished line is being handled
};

}  // namespace kep::cli
