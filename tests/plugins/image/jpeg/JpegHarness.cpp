#include "JpegHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

const char* const testPicture = "-size 48x32 plasma:red-blue -seed 7";

std::string JpegHarness::convert(const std::string& name, const std::string& arguments) const
{
    const std::string path = dir.file(name);
    EXPECT_EQ(ZolTest::run("convert " + arguments + " " + path), 0) << arguments;
    return path;
}

std::vector<uint8_t> djpegPixels(const std::string& path, int& channels)
{
    std::string out;
    EXPECT_EQ(ZolTest::run("djpeg " + path, &out), 0);
    std::istringstream in(out);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    channels = magic == "P6" ? 3 : 1;
    const size_t bytes = size_t(width) * size_t(height) * size_t(channels);
    const size_t start = size_t(in.tellg());
    return std::vector<uint8_t>(out.begin() + long(start), out.begin() + long(start + bytes));
}

std::vector<uint8_t> topFirstSamples(const ZolFB::FrameBuffer& fb, int channels)
{
    std::vector<uint8_t> samples;
    const bool bottomFirst =
        fb.orientation() == ZolFB::FrameBuffer::NATURAL || fb.orientation() == ZolFB::FrameBuffer::BOTTOMRIGHT;
    for (int i = 0; i < fb.height(); ++i)
    {
        const uint8_t* row = fb.scanline<uint8_t>(bottomFirst ? fb.height() - 1 - i : i);
        for (int x = 0; x < fb.width(); ++x)
            samples.insert(samples.end(), row + size_t(x) * fb.bytesPerPixel(),
                           row + size_t(x) * fb.bytesPerPixel() + size_t(channels));
    }
    return samples;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
