// The ZYLV video container with its VP8 streams, opened and played with seeks, speed changes and
// looping, as a video resource plays it.
#include "Engine/Foundation/Video/VideoStream.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    VideoStream stream;
    if (!OpenVideo(stream, Fuzz::WriteInput("movie.zylv", data, size))) return 0;
    stream.SetFlag(VideoFlagPlaying | VideoFlagLooping | VideoFlagAlphaMask, true);
    // The same walk for every input keeps runs reproducible; the file decides where it leads.
    static const float seeks[] = {2.5f, -1.0f, 7.75f};
    for (int step = 0; step < 9; ++step) {
        stream.Advance(0.04);
        if (stream.IsFrameDue()) stream.ShowFrame(nullptr, nullptr);
        if (step % 3 == 1) stream.SeekToFrame(seeks[step / 3]);
        if (step == 4) stream.SetSpeed(2.0f);
    }
    stream.Rewind();
    return 0;
}
