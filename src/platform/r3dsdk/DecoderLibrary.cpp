// REDR3D.so: the stand-in's run-time decoder library, which InitializeSdk
// loads from the directory it is given. Its one entry gives the level of a
// sample (README.md).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) unsigned redr3d_level(uint64_t x, uint64_t y, uint64_t frame,
                                                                        uint32_t track, uint32_t channel)
{
    return unsigned((3 * x + 5 * y + 7 * frame + 11 * uint64_t(track) + 13 * uint64_t(channel)) % 256);
}
