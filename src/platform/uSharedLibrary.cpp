#include "uSharedLibrary.h"

#include <dlfcn.h>

namespace kep {

TSharedLibrary::TSharedLibrary(const char* soname) : FName(soname) {
    // Lazy binding: only the functions the program calls are ever looked up.
    FHandle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!FHandle) {
        const char* why = ::dlerror();
        FError = "Cannot load the library " + FName + ": " + (why ? why : "not found");
    }
}

void* TSharedLibrary::Symbol(const char* name) {
    if (!FHandle) return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(FHandle, name);
    if (!symbol && FError.empty()) FError = "The library " + FName + " lacks the function " + name;
    return symbol;
}

}  // namespace kep
