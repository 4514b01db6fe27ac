// The baseline of the start-up benchmark: a bare Qt Widgets window of the wizard's size that
// says "first paint" on its first paint, like zumvo with ZUMVO_REPORT_FIRST_PAINT.
#include <QApplication>
#include <QWidget>

#include <iostream>

namespace {
class TBareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (FPainted) return;
        FPainted = true;
        std::cout << "first paint" << std::endl;
    }

private:
    bool FPainted = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBareWindow window;
    window.resize(473, 338);
    window.show();
    return app.exec();
}
