#ifndef ZOL_TEST_EXRFIXTURES_H
#define ZOL_TEST_EXRFIXTURES_H

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfCompression.h>
#include <OpenEXR/ImfPixelType.h>
#include <ZolFB/FrameBuffer.h>
#include <string>
#include <vector>

namespace ZolTest {

// Small EXR files written with the OpenEXR API. Channel c of a part holds
// exrSample(c, x, y) at image pixel (x, y) (exact in half).
struct ExrChannelSpec
{
    std::string name;
    Imf::PixelType type = Imf::HALF;
    int xSampling = 1;
    int ySampling = 1;
    int valueIndex = -1; // the c of exrSample; -1: the channel's position in the part
};

struct ExrPartSpec
{
    std::string name; // part name (multi-part files only)
    std::string view; // part view (multi-part files only)
    std::vector<ExrChannelSpec> channels;
    Imath::Box2i dataWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(7, 5));
    Imath::Box2i displayWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(7, 5));
    std::vector<std::string> multiView; // "multiView" attribute when not empty
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
};

float exrSample(int c, int x, int y);

// One part: a plain single-part file; several: a multi-part file.
void writeExr(const std::string& path, const std::vector<ExrPartSpec>& parts);

// Sample of channel `channel` at (x, y) of a half or float plane.
float sampleAt(const ZolFB::FrameBuffer& plane, int channel, int x, int y);

} // namespace ZolTest

#endif
