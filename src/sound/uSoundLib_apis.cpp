#include "uSoundLib_apis.h"

#include <iostream>

namespace kep::soundlib {

namespace {
template <class Api>
const Api* Reported(const TLibraryApi<Api>& api) {
    if (!api.Error().empty()) std::cerr << "zumvo: " << api.Error() << '\n';
    return api.Find();
}
} // namespace

const TSdlApi* Sdl() {
    static const TLibraryApi<TSdlApi> api("libSDL2-2.0.so.0", [](TSharedLibrary& library, TSdlApi& sdl) {
#define ZUMVO_SDL_RESOLVE(name) ZUMVO_API_RESOLVE(library, sdl, SDL_, name)
        ZUMVO_SDL_FUNCTIONS(ZUMVO_SDL_RESOLVE)
#undef ZUMVO_SDL_RESOLVE
    });
    static const TSdlApi* const found = Reported(api);
    return found;
}

const TSndfileApi* Sndfile() {
    static const TLibraryApi<TSndfileApi> api("libsndfile.so.1", [](TSharedLibrary& library, TSndfileApi& sf) {
#define ZUMVO_SNDFILE_RESOLVE(name) ZUMVO_API_RESOLVE(library, sf, sf_, name)
        ZUMVO_SNDFILE_FUNCTIONS(ZUMVO_SNDFILE_RESOLVE)
#undef ZUMVO_SNDFILE_RESOLVE
    });
    static const TSndfileApi* const found = Reported(api);
    return found;
}

const TOpenmptApi* Openmpt() {
    static const TLibraryApi<TOpenmptApi> api("libopenmpt.so.0", [](TSharedLibrary& library, TOpenmptApi& mpt) {
#define ZUMVO_OPENMPT_RESOLVE(name) ZUMVO_API_RESOLVE(library, mpt, openmpt_, name)
        ZUMVO_OPENMPT_FUNCTIONS(ZUMVO_OPENMPT_RESOLVE)
#undef ZUMVO_OPENMPT_RESOLVE
    });
    static const TOpenmptApi* const found = Reported(api);
    return found;
}

} // namespace kep::soundlib
