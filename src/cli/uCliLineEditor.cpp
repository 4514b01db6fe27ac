/*
 * Edits one line at a time through libedit, with the terminal in raw mode only while a line is
 * being typed. Start puts a notifier on standard input, and its signal runs ReadKey, which passes
 * a finished line to OnLine in cooked mode and then goes back to raw mode. FEditing tells the
 * printing methods whether a prompt and half-typed line are on the screen: if so they erase them,
 * write their own text and let libedit draw them again.
 */
#include "cli/uCliLineEditor.h"

#include "cli/uCliText.h"

#include <histedit.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace kep::cli {

namespace {

// libedit's callbacks get only the EditLine, so the object is found through the client data the
// constructor stores. That must be set before a prompt or a key can use it.
TCliLineEditor* Owner(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return static_cast<TCliLineEditor*>(data);
}

char* Prompt(EditLine* el) {
    // libedit only reads the text.
    return const_cast<char*>(Owner(el)->PromptText());
}

winsize WindowSize() {
    winsize size{};
    // A failed query counts as 0 x 0, which Width and Height turn into 80 x 24, as they do when
    // the terminal itself reports zeros.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
    return size;
}

// The wide-character line as UTF-8, the way it shows on screen.
std::string Narrow(const wchar_t* begin, const wchar_t* end) {
    std::string out;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t* p = begin; p < end; ++p) {
        const std::size_t n = std::wcrtomb(buffer, *p, &state);
        // A character the locale cannot encode gives -1 and adds nothing to the text.
        if (n != static_cast<std::size_t>(-1)) out.append(buffer, n);
    }
    return out;
}

}  // namespace

TCliLineEditor::TCliLineEditor() {
    FEditLine = el_init("zumvo-cli", stdin, stdout, stderr);
    el_set(FEditLine, EL_CLIENTDATA, this);
    el_set(FEditLine, EL_EDITOR, "emacs");
    // libedit puts the terminal back before a signal ends the program, and follows resizes.
    el_set(FEditLine, EL_SIGNAL, 1);
    el_set(FEditLine, EL_PROMPT, &Prompt);
    // Wide names: libedit keeps these pointers (its narrow EL_ADDFN copies them and leaks).
    const auto bind = [this](const wchar_t* name, const wchar_t* help,
                             unsigned char (*fn)(EditLine*, int),
                             std::initializer_list<const wchar_t*> keys) {
        // The name has to be registered before a key can be bound to it.
        el_wset(FEditLine, EL_ADDFN, name, help, fn);
        for (const wchar_t* key : keys) el_wset(FEditLine, EL_BIND, key, name, nullptr);
    };
    bind(L"zumvo-previous", L"the previous typed line",
         [](EditLine* el, int) -> unsigned char {
             TCliLineEditor* self = Owner(el);
             const std::string line =
                 self->HistoryPrevious ? self->HistoryPrevious() : std::string();
             // No earlier line: the typed text stays. The next-line key differs, as an empty
             // answer there clears the line.
             if (line.empty()) return CC_NORM;
             self->ReplaceLine(line);
             return CC_REDISPLAY;
         },
         {L"\033[A", L"\033OA", L"^P"});
    bind(L"zumvo-next", L"the next typed line",
         [](EditLine* el, int) -> unsigned char {
             TCliLineEditor* self = Owner(el);
             self->ReplaceLine(self->HistoryNext ? self->HistoryNext() : std::string());
             return CC_REDISPLAY;
         },
         {L"\033[B", L"\033OB", L"^N"});
    // The player's own ~/.editrc may change keys; it is read after ours.
    el_source(FEditLine, nullptr);
}

TCliLineEditor::~TCliLineEditor() {
    // The notifier goes first, so that no key reaches ReadKey while the editor is taken down;
    // HideLine still needs FEditLine, so el_end comes last.
    FNotifier.reset();
    if (FEditing) {
        HideLine();
        el_set(FEditLine, EL_UNBUFFERED, 0);
    }
    el_end(FEditLine);
}

void TCliLineEditor::Start() {
    if (FNotifier) return;
    FNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                     [this] { ReadKey(); });
    // Raw mode and the prompt.
    el_set(FEditLine, EL_UNBUFFERED, 1);
    FEditing = true;
}

void TCliLineEditor::ReadKey() {
    // OnLine may run the event loop, so a key could lead back here before the last line is done.
    if (FHandling) return;
    int count = 0;
    const char* buffer = el_gets(FEditLine, &count);
    if (!buffer || count < 0) {
        // Input closed.
        FNotifier->setEnabled(false);
        if (OnEnd) OnEnd();
        return;
    }
    std::string line(buffer, static_cast<std::size_t>(count));
    // End of file is this one character alone; the same byte after other text does not match.
    const bool endOfFile = line == "\x04";
    const bool complete = !line.empty() && (line.back() == '\n' || line.back() == '\r');
    // libedit returns the line so far after each key and has already drawn it, so there is nothing
    // to do until it is finished.
    if (!complete && !endOfFile) return;
    if (complete) line.pop_back();

    // Cooked mode while the line is handled: it may print, or wait in the event loop.
    FEditing = false;
    el_set(FEditLine, EL_UNBUFFERED, 0);
    FHandling = true;
    FNotifier->setEnabled(false);
    if (endOfFile) {
        Write("\r\n");
        if (OnEnd) OnEnd();
    } else if (OnLine) {
        OnLine(line);
    }
    FHandling = false;
    if (!FNotifier) return;
    FNotifier->setEnabled(true);
    // This draws the prompt anew, including one that SetPrompt only stored while the line was
    // handled.
    el_set(FEditLine, EL_UNBUFFERED, 1);
    FEditing = true;
}

void TCliLineEditor::ReplaceLine(const std::string& text) {
    const LineInfoW* line = el_wline(FEditLine);
    // el_deletestr removes text before the cursor, so the cursor goes to the end first. With
    // "hello" and the cursor after "he" it moves 3 to the right, then 5 characters are deleted.
    el_cursor(FEditLine, static_cast<int>(line->lastchar - line->cursor));
    line = el_wline(FEditLine);
    el_deletestr(FEditLine, static_cast<int>(line->lastchar - line->buffer));
    if (!text.empty()) el_insertstr(FEditLine, text.c_str());
}

void TCliLineEditor::Write(const std::string& bytes) const {
    // Text still held by stdio must go out first, or it would appear after these bytes. The loop
    // is there because write may take only part of them; an error drops the rest.
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void TCliLineEditor::HideLine() {
    const int columns = Width();
    const LineInfoW* line = el_wline(FEditLine);
    const int before = DisplayWidth(FPrompt) + DisplayWidth(Narrow(line->buffer, line->cursor));
    // The rows between the prompt's start and the cursor: at 80 columns, a prompt of 2 and 170
    // cells of text before the cursor make 172 / 80 = 2 rows up.
    const int row = columns > 0 ? before / columns : 0;
    std::string bytes;
    // Zero is left out because terminals read a count of 0 as 1 and would move up a row too far.
    if (row > 0) bytes += "\033[" + std::to_string(row) + "A";
    bytes += "\r\033[J";
    Write(bytes);
}

void TCliLineEditor::ShowLine() { el_set(FEditLine, EL_REFRESH); }

void TCliLineEditor::PrintLine(const std::string& text) {
    if (FEditing) HideLine();
    Write(text + "\r\n");
    if (FEditing) ShowLine();
}

void TCliLineEditor::PrintDrawing(const std::string& drawing) {
    if (FEditing) HideLine();
    std::string bytes;
    bytes.reserve(drawing.size() + 64);
    for (const char c : drawing) {
        // Raw mode may not return the cursor to the left edge on "\n" alone, so "ab\ncd" goes out
        // as "ab\r\ncd\r\n". The closing line break gives the prompt a row of its own.
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
    Write(bytes);
    if (FEditing) ShowLine();
}

int TCliLineEditor::Width() const {
    const int columns = WindowSize().ws_col;
    return columns > 0 ? columns : 80;
}

int TCliLineEditor::Height() const {
    const int rows = WindowSize().ws_row;
    return rows > 0 ? rows : 24;
}

void TCliLineEditor::SetPrompt(const std::string& prompt) {
    if (prompt == FPrompt) return;
    // HideLine measures FPrompt, so it must run while the old prompt is still stored.
    if (FEditing) HideLine();
    FPrompt = prompt;
    if (FEditing) ShowLine();
}

}  // namespace kep::cli
