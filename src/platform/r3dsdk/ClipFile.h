#ifndef R3DSDK_CLIPFILE_H
#define R3DSDK_CLIPFILE_H

#include <R3DSDK/R3DSDK.h>

#include <cstdint>
#include <string>
#include <vector>

namespace R3DSDK {

// A clip file of the stand-in's format (README.md), parsed whole.
struct ClipFile
{
    static constexpr uint32_t NoDamage = 0xFFFFFFFFu;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    float frameRate = 0.0f;
    int32_t hdrMode = 0;
    uint32_t firstDamagedFrame = NoDamage;
    Metadata clip;
    std::vector<Metadata> frames; // frames 0 .. frames.size() - 1 have metadata

    // Throws nothing; the status says what went wrong.
    static LoadStatus read(const std::string& path, ClipFile& out);
};

} // namespace R3DSDK

#endif
