/*
 * Checks that thread names are cut to at most fifteen bytes of UTF-8 without splitting a
 * character, and that a thread which sets its own name reads the cut form back.
 */
#include "platform/uThreadName.h"

#include <gtest/gtest.h>

#include <thread>

namespace kep {
namespace {

TEST(ThreadName, CutToFifteenBytes) {
    EXPECT_EQ(CutThreadName("kep_client_tcp_thread"), "kep_client_tcp_");
    EXPECT_EQ(CutThreadName("exactly_15_char"), "exactly_15_char");
    EXPECT_EQ(CutThreadName("short"), "short");
    EXPECT_EQ(CutThreadName(""), "");
    // A character of several bytes is left out whole rather than split.
    EXPECT_EQ(CutThreadName("abcdefghijklmn\u20AC"), "abcdefghijklmn");
    // Twelve letters plus the three UTF-8 bytes of U+20AC make exactly fifteen, so the character
    // stays.
    EXPECT_EQ(CutThreadName("abcdefghijkl\u20ACxyz"), "abcdefghijkl\u20AC");
}

TEST(ThreadName, SetOnTheThreadItself) {
    std::string seen;
    std::thread t([&] {
        SetCurrentThreadName("kep_client_tcp_thread");
        seen = CurrentThreadName();
    });
    t.join();
    EXPECT_EQ(seen, "kep_client_tcp_");
}

}  // namespace
}  // namespace kep
