// The baselines of the start-up benchmark: a bare Qt Widgets window of the wizard's size that
// says "first paint" once its first frame is drawn and then stops itself to have its memory
// read, as zumvo does with ZUMVO_REPORT_FIRST_PAINT=stop (=end exits there). With --text it draws
// one line of text, so the second baseline pays what any window with words pays (the font database,
// a font file, shaping) and the bare one does not.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
class TBareWindow : public QWidget {
public:
    explicit TBareWindow(bool text) : FText(text) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (FText) {
            QPainter painter(this);
            painter.drawText(20, 30, QStringLiteral("Starting - Server retrieval"));
        }
        if (FPainted) return;
        FPainted = true;
        QTimer::singleShot(0, this, [] {
            std::cout << "first paint" << std::endl;
            // "end" exits there instead, for a profiler that cannot follow a stop.
            const char* mode = std::getenv("ZUMVO_REPORT_FIRST_PAINT");
            if (mode && std::strcmp(mode, "end") == 0) std::_Exit(0);
            std::raise(SIGSTOP);
        });
    }

private:
    bool FText;
    bool FPainted = false;
};
}  // namespace

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    TBareWindow window(text);
    window.resize(473, 338);
    window.show();
    return app.exec();
}
