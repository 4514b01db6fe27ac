// GoogleTest main with a widgets application on the offscreen platform (unless the caller
// chose another, such as xcb under Xvfb for screenshots).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Zumvo");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
