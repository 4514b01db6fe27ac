// Tracker modules through libopenmpt.
#include "uSoundLib_module.h"

#include "uSoundLib.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kep::soundlib {

namespace {

int TypeOf(openmpt_module* module) {
    const char* text = openmpt_module_get_metadata(module, "type");
    const std::string type = text ? text : "";
    openmpt_free_string(text);
    if (type == "mod") return mtMod;
    if (type == "s3m") return mtS3m;
    if (type == "xm") return mtXm;
    if (type == "it") return mtIt;
    return mtNone;
}

} // namespace

std::unique_ptr<TModuleRenderer> TModuleRenderer::Open(const uint8_t* data, std::size_t size,
                                                       int& error) {
    int openmptError = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data, size, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
        &openmptError, nullptr, nullptr);
    if (!module) {
        error = openmptError == OPENMPT_ERROR_OUT_OF_MEMORY ? seMemory : seFileFormat;
        return nullptr;
    }
    const int type = TypeOf(module);
    if (type == mtNone) {
        openmpt_module_destroy(module);
        error = seFileFormat;
        return nullptr;
    }
    std::unique_ptr<TModuleRenderer> renderer(new TModuleRenderer(module, type));
    renderer->SetLooping(false);
    return renderer;
}

TModuleRenderer::~TModuleRenderer() { openmpt_module_destroy(FModule); }

void TModuleRenderer::SetLooping(bool looping) {
    openmpt_module_set_repeat_count(FModule, looping ? -1 : 0);
}

void TModuleRenderer::SetSeparation(float separation) {
    const float s = std::isnan(separation) ? 1.0f : std::clamp(separation, 0.0f, 1.0f);
    openmpt_module_set_render_param(FModule, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                    static_cast<int32_t>(std::lround(s * 100.0f)));
}

void TModuleRenderer::Rewind() { openmpt_module_set_position_seconds(FModule, 0.0); }

std::size_t TModuleRenderer::Render(float* out, std::size_t frames, int mixRate) {
    return openmpt_module_read_interleaved_float_stereo(FModule, mixRate, frames, out);
}

} // namespace kep::soundlib
