#pragma once
// Inside the sound library: SDL, libsndfile and libopenmpt, each opened when the first
// device, stream or module needs it (most starts of the desktop program play nothing before
// the first window is up). Each returns null when its library cannot be had; the reason is
// written once to standard error.
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include "platform/uSharedLibrary.h"

namespace kep::soundlib {

// clang-format off
#define ZUMVO_SDL_FUNCTIONS(X)                                                          \
    X(SetHintWithPriority) X(ResetHint) X(InitSubSystem) X(QuitSubSystem)               \
    X(GetNumAudioDevices) X(GetAudioDeviceName) X(OpenAudioDevice) X(CloseAudioDevice) \
    X(PauseAudioDevice) X(GetCurrentAudioDriver)

#define ZUMVO_SNDFILE_FUNCTIONS(X) X(open_virtual) X(error) X(close) X(seek) X(readf_float)

#define ZUMVO_OPENMPT_FUNCTIONS(X)                                                    \
    X(module_create_from_memory2) X(module_destroy) X(module_get_metadata)            \
    X(free_string) X(module_set_repeat_count) X(module_set_render_param)              \
    X(module_set_position_seconds) X(module_read_interleaved_float_stereo)           \
    X(log_func_silent) X(error_func_ignore)
// clang-format on

#define ZUMVO_SDL_MEMBER(name) ZUMVO_API_MEMBER(SDL_, name)
#define ZUMVO_SNDFILE_MEMBER(name) ZUMVO_API_MEMBER(sf_, name)
#define ZUMVO_OPENMPT_MEMBER(name) ZUMVO_API_MEMBER(openmpt_, name)
struct TSdlApi {
    ZUMVO_SDL_FUNCTIONS(ZUMVO_SDL_MEMBER)
};
struct TSndfileApi {
    ZUMVO_SNDFILE_FUNCTIONS(ZUMVO_SNDFILE_MEMBER)
};
struct TOpenmptApi {
    ZUMVO_OPENMPT_FUNCTIONS(ZUMVO_OPENMPT_MEMBER)
};
#undef ZUMVO_SDL_MEMBER
#undef ZUMVO_SNDFILE_MEMBER
#undef ZUMVO_OPENMPT_MEMBER

const TSdlApi* Sdl();
const TSndfileApi* Sndfile();
const TOpenmptApi* Openmpt();

}  // namespace kep::soundlib
