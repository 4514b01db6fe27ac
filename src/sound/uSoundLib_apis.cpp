/*
 * Opens SDL, libsndfile and libopenmpt at run time and hands out a table of their functions. Sdl,
 * Sndfile and Openmpt each pass a library name and a resolver to Opened, which keeps the outcome
 * in function statics, so a failed opening is not tried again.
 */
#include "uSoundLib_apis.h"

#include <iostream>

namespace kep::soundlib {

namespace {
// One table per Api, opened at the first call; a failure is told once.
template <class Api, class Resolve>
const Api* Opened(const char* soname, Resolve resolve) {
    static const TLibraryApi<Api> api(soname, resolve);
    // Function statics are set up once even when several threads call together; the others wait
    // for the first.
    static const Api* const found = [] {
        if (!api.Error().empty()) std::cerr << "zumvo: " << api.Error() << '\n';
        return api.Find();
    }();
    return found;
}
}  // namespace

#define ZUMVO_SDL_RESOLVE(name) ZUMVO_API_RESOLVE(library, sdl, SDL_, name)
#define ZUMVO_SNDFILE_RESOLVE(name) ZUMVO_API_RESOLVE(library, sf, sf_, name)
#define ZUMVO_OPENMPT_RESOLVE(name) ZUMVO_API_RESOLVE(library, mpt, openmpt_, name)

const TSdlApi* Sdl() {
    return Opened<TSdlApi>("libSDL2-2.0.so.0", [](TSharedLibrary& library, TSdlApi& sdl) {
        ZUMVO_SDL_FUNCTIONS(ZUMVO_SDL_RESOLVE)
    });
}

const TSndfileApi* Sndfile() {
    return Opened<TSndfileApi>("libsndfile.so.1", [](TSharedLibrary& library, TSndfileApi& sf) {
        ZUMVO_SNDFILE_FUNCTIONS(ZUMVO_SNDFILE_RESOLVE)
    });
}

const TOpenmptApi* Openmpt() {
    return Opened<TOpenmptApi>("libopenmpt.so.0", [](TSharedLibrary& library, TOpenmptApi& mpt) {
        ZUMVO_OPENMPT_FUNCTIONS(ZUMVO_OPENMPT_RESOLVE)
    });
}

}  // namespace kep::soundlib
