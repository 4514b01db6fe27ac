// Interim entry until the start-up order is built.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Zumvo");
    return 0;
}
