// The MP4 box reader through the calls the FFmpeg movie plug-in makes for
// each track: the colour atom (type, codes, profile), the DNx range atom
// and the timecode name.
#include <InputFile.h>
#include <FFmpeg/Mp4v2Utils.h>
#include <SilentStreams.h>

#include <cstdlib>

namespace {

ZolFuzz::InputFile* file;

// More tracks than the inputs hold, so a missing track is asked for too.
const int tracksAsked = 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    file = new ZolFuzz::InputFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    file->assign(data, size);
    void* handle = nullptr;
    if (!mp4v2Utils::readFile(file->path(), handle)) return 0;
    for (int track = 0; track < tracksAsked; ++track)
    {
        std::string text;
        mp4v2Utils::getFOURCC(handle, track, text);
        mp4v2Utils::getColrType(handle, track, text);
        uint64_t primaries = 0, transfer = 0, matrix = 0, range = 0;
        mp4v2Utils::getNCLCValues(handle, track, primaries, transfer, matrix);
        unsigned char* profile = nullptr;
        unsigned int profileSize = 0;
        mp4v2Utils::getPROFValues(handle, track, profile, profileSize);
        std::free(profile);
        mp4v2Utils::getAVdnRange(handle, track, range);
        mp4v2Utils::getTmcdName(handle, track, text);
    }
    mp4v2Utils::closeFile(handle);
    return 0;
}
