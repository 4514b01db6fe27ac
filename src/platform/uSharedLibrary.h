#pragma once
// TSharedLibrary: a system library opened when it is first needed instead of at program
// start. The desktop program's first window needs neither sound nor HTTP; loading those
// libraries (and the dozens they depend on) at start doubled the time to the first paint.
// The library is opened local to its caller, so its symbols never join the program's
// global lookup scope, and it stays open for the life of the process.
//
// A library's functions are listed once with an X-macro, which gives both the table's
// members (ZUMVO_API_MEMBER) and their resolution (ZUMVO_API_RESOLVE); see uCurlApi.h.
#include "uException.h"

#include <cstring>
#include <string>

namespace kep {

class TSharedLibrary {
public:
    // Opens soname (a name such as "libcurl.so.4", found the way the loader finds any
    // library). Never throws: see Loaded and Error.
    explicit TSharedLibrary(const char* soname);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    bool Loaded() const { return FHandle != nullptr; }
    // Why the library or one of its symbols could not be had; empty while all is well.
    const std::string& Error() const { return FError; }

    // Sets function to the library's symbol name, or to null (and Error) when it is missing.
    template <class F>
    void Resolve(F& function, const char* name) {
        void* symbol = Symbol(name);
        static_assert(sizeof(F) == sizeof(symbol));
        std::memcpy(&function, &symbol, sizeof function);
    }

private:
    void* Symbol(const char* name);

    std::string FName;
    void* FHandle = nullptr;
    std::string FError;
};

// A table of a library's functions with its load error: Api() of the loaded table throws
// Exception with that error. Load runs once, on first use, from any thread.
template <class Api>
class TLibraryApi {
public:
    template <class Loader>
    explicit TLibraryApi(const char* soname, Loader load) {
        TSharedLibrary library(soname);
        if (library.Loaded()) load(library, FApi);
        FError = library.Error();
    }
    const Api& Get() const {
        if (!FError.empty()) throw Exception(FError);
        return FApi;
    }
    // The table, or null when the library or one of its functions is missing.
    const Api* Find() const { return FError.empty() ? &FApi : nullptr; }
    const std::string& Error() const { return FError; }

private:
    Api FApi{};
    std::string FError;
};

}  // namespace kep

// Members of a function table: X(open) with the prefix sf_ gives the member open of the type
// of sf_open. Only the type is taken from the header; nothing is linked.
#define ZUMVO_API_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define ZUMVO_API_RESOLVE(library, api, prefix, name) library.Resolve(api.name, #prefix #name);
