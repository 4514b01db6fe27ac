// Libraries opened at first use: a missing library or function is an error that names it,
// and a table is only handed out whole.
#include "platform/uSharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kep {
namespace {

struct TTwoFunctions {
    // Taking the type from the real declaration keeps the pointer's signature in step with the
    // function it will hold.
    decltype(&::strlen) Length = nullptr;
    decltype(&::strcmp) Compare = nullptr;
};

// The second function's name is a parameter, so the same table can be loaded whole or made to fail
// after strlen has already been resolved.
TLibraryApi<TTwoFunctions> Load(const char* soname, const char* second) {
    return TLibraryApi<TTwoFunctions>(soname, [&](TSharedLibrary& library, TTwoFunctions& api) {
        library.Resolve(api.Length, "strlen");
        library.Resolve(api.Compare, second);
    });
}

TEST(SharedLibrary, ResolvesAWholeTableOrNamesWhatIsMissing) {
    const auto libc = Load("libc.so.6", "strcmp");
    ASSERT_NE(libc.Find(), nullptr);
    EXPECT_EQ(libc.Get().Length("four"), 4u);
    EXPECT_LT(libc.Get().Compare("a", "b"), 0);

    const auto noFunction = Load("libc.so.6", "zumvo_no_such_function");
    // One of the two functions was found, yet no half-filled table is handed out.
    EXPECT_EQ(noFunction.Find(), nullptr);
    EXPECT_EQ(noFunction.Error(),
              "The library libc.so.6 lacks the function zumvo_no_such_function");
    EXPECT_THROW(noFunction.Get(), Exception);

    const auto noLibrary = Load("libzumvo-missing.so.9", "strcmp");
    EXPECT_EQ(noLibrary.Find(), nullptr);
    // rfind with position 0 tests for a prefix; what follows the colon is left open and only
    // printed on failure.
    EXPECT_EQ(noLibrary.Error().rfind("Cannot load the library libzumvo-missing.so.9: ", 0), 0u)
        << noLibrary.Error();
    try {
        noLibrary.Get();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // Get throws the same text that Error returns.
        EXPECT_EQ(e.what(), noLibrary.Error());
    }
}

}  // namespace
}  // namespace kep
