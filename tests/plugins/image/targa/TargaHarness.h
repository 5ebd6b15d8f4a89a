#ifndef ZOL_TEST_TARGAHARNESS_H
#define ZOL_TEST_TARGAHARNESS_H

#include <ZolTest/LoadedImagePlugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// fmt_targa loaded as the host loads it, with a folder for fixtures.
struct TargaHarness : ZolTest::LoadedImagePlugin
{
    explicit TargaHarness(const char* args = nullptr) : LoadedImagePlugin("fmt_targa", "IOTARGA_ARGS", args) {}

    // A file that make_tga.py writes from `keys` ("width=2 depth=16 pixels=ff7f ...").
    std::string make(const std::string& name, const std::string& keys) const
    {
        const std::string path = dir.file(name);
        EXPECT_EQ(ZolTest::run(std::string("python3 ") + MAKE_TGA + " " + path + " " + keys), 0) << keys;
        return path;
    }
};

// The pixels of a 3- or 4-channel 8-bit buffer as they are seen, as RGBA
// (alpha 255 without a fourth channel): top row first, left to right,
// whatever the buffer's orientation.
inline std::vector<unsigned char> seenRGBA(const ZolFB::FrameBuffer& fb)
{
    std::vector<unsigned char> out;
    const bool bottomFirst = fb.orientation() == ZolFB::FrameBuffer::NATURAL ||
                             fb.orientation() == ZolFB::FrameBuffer::BOTTOMRIGHT;
    const bool mirrored = fb.orientation() == ZolFB::FrameBuffer::TOPRIGHT ||
                          fb.orientation() == ZolFB::FrameBuffer::BOTTOMRIGHT;
    for (int v = 0; v < fb.height(); ++v)
    {
        const unsigned char* row = fb.scanline<unsigned char>(bottomFirst ? fb.height() - 1 - v : v);
        for (int c = 0; c < fb.width(); ++c)
        {
            const int channels = fb.numChannels();
            const unsigned char* p = row + channels * (mirrored ? fb.width() - 1 - c : c);
            out.insert(out.end(), p, p + 3);
            out.push_back(channels == 4 ? p[3] : 255);
        }
    }
    return out;
}

// What ImageMagick's convert sees in `path`: 8-bit RGBA, top row first.
// ImageMagick keeps a TGA's rows in file order and notes the origin corner;
// -auto-orient turns them as the origin says.
inline std::vector<unsigned char> imageMagickRGBA(const std::string& path)
{
    std::string bytes;
    EXPECT_EQ(ZolTest::run("convert " + path + " -auto-orient -depth 8 rgba:-", &bytes), 0) << path;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

#endif
