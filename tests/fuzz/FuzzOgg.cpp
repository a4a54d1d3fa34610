// The Ogg sound decoder on any bytes, as Ogg Vorbis files are played.
#include "fuzz/FuzzSupport.h"
#include "fuzz/SoundFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZYL::SoundSystem::OggDecoder decoder;
    ZYL::Fuzz::PlaySound(decoder, data, size);
    return 0;
}
