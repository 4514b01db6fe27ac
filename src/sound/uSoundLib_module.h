#pragma once
// Inside the sound library: one tracker module, rendered by libopenmpt at the mix rate.
#include <cstddef>
#include <cstdint>
#include <memory>

struct openmpt_module;

namespace kep::soundlib {

struct TOpenmptApi;

class TModuleRenderer {
public:
    // Null unless the bytes are a MOD, S3M, XM or IT module (libopenmpt reads many more
    // formats, some of them plain sample files, which must stay streams); error is then
    // the library's error code (seFileFormat when libopenmpt is missing). The bytes are
    // not kept.
    static std::unique_ptr<TModuleRenderer> Open(const uint8_t* data, std::size_t size, int& error);
    ~TModuleRenderer();
    TModuleRenderer(const TModuleRenderer&) = delete;
    TModuleRenderer& operator=(const TModuleRenderer&) = delete;

    int Type() const { return FType; }  // TMusicType
    void SetLooping(bool looping);
    void SetSeparation(float separation);  // 0..1
    void Rewind();
    // Up to frames stereo frames (interleaved); fewer once the song has ended.
    std::size_t Render(float* out, std::size_t frames, int mixRate);

private:
    TModuleRenderer(const TOpenmptApi& mpt, openmpt_module* module, int type)
        : FMpt(mpt), FModule(module), FType(type) {}

    const TOpenmptApi& FMpt;
    openmpt_module* FModule;
    int FType;
};

}  // namespace kep::soundlib
