// Tracker modules through libopenmpt.
#include "uSoundLib_module.h"

#include "uSoundLib.h"

#include "uSoundLib_apis.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kep::soundlib {

namespace {

int TypeOf(const TOpenmptApi& mpt, openmpt_module* module) {
    const char* text = mpt.module_get_metadata(module, "type");
    const std::string type = text ? text : "";
    // The caller owns the returned text, so it is copied into type before it goes back to
    // libopenmpt.
    mpt.free_string(text);
    if (type == "mod") return mtMod;
    if (type == "s3m") return mtS3m;
    if (type == "xm") return mtXm;
    if (type == "it") return mtIt;
    return mtNone;
}

}  // namespace

std::unique_ptr<TModuleRenderer> TModuleRenderer::Open(const uint8_t* data, std::size_t size,
                                                       int& error) {
    const TOpenmptApi* mpt = Openmpt();
    if (!mpt) {
        error = seFileFormat;  // no decoder knows any format
        return nullptr;
    }
    int openmptError = 0;
    openmpt_module* module = mpt->module_create_from_memory2(
        data, size, mpt->log_func_silent, nullptr, mpt->error_func_ignore, nullptr, &openmptError,
        nullptr, nullptr);
    if (!module) {
        error = openmptError == OPENMPT_ERROR_OUT_OF_MEMORY ? seMemory : seFileFormat;
        return nullptr;
    }
    const int type = TypeOf(*mpt, module);
    if (type == mtNone) {
        // No renderer owns the module yet, so a type outside the four accepted must destroy it
        // here.
        mpt->module_destroy(module);
        error = seFileFormat;
        return nullptr;
    }
    // From here on the renderer's destructor frees the module.
    std::unique_ptr<TModuleRenderer> renderer(new TModuleRenderer(*mpt, module, type));
    renderer->SetLooping(false);
    return renderer;
}

TModuleRenderer::~TModuleRenderer() { FMpt.module_destroy(FModule); }

void TModuleRenderer::SetLooping(bool looping) {
    // libopenmpt counts the repeats after the first pass: 0 plays the song once, -1 repeats it
    // without end.
    FMpt.module_set_repeat_count(FModule, looping ? -1 : 0);
}

void TModuleRenderer::SetSeparation(float separation) {
    // std::clamp lets NaN through and lround has no defined result for it, so NaN becomes full
    // separation; 0.5 becomes 50 percent and 1.7 becomes 100.
    const float s = std::isnan(separation) ? 1.0f : std::clamp(separation, 0.0f, 1.0f);
    FMpt.module_set_render_param(FModule, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                 static_cast<int32_t>(std::lround(s * 100.0f)));
}

void TModuleRenderer::Rewind() { FMpt.module_set_position_seconds(FModule, 0.0); }

// The mixer takes a count below frames as the end of the song and clears Playing.
std::size_t TModuleRenderer::Render(float* out, std::size_t frames, int mixRate) {
    return FMpt.module_read_interleaved_float_stereo(FModule, mixRate, frames, out);
}

}  // namespace kep::soundlib
