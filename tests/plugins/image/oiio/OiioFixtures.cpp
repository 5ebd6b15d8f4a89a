/*
 * Makes test images and reference data with OpenImageIO's own tools and library, so that the
 * plugin is measured against results it did not produce itself. oiiotool() writes a file into the
 * fixture's directory, then iinfo() tells what the file really contains and oiioPixels() decodes
 * the samples to compare with.
 */
#include "OiioFixtures.h"

#include <gtest/gtest.h>

namespace OiioTest {

std::string OiioPlugin::oiiotool(const std::string& arguments, const std::string& name) const
{
    const std::string path = dir.file(name);
    // A failed command is recorded without ending the test, so the path comes back even when no
    // file was written.
    EXPECT_EQ(ZolTest::run("oiiotool " + arguments + " -o '" + path + "' 2>&1"), 0) << arguments;
    return path;
}

std::vector<uint8_t> oiioPixels(const std::string& path, OIIO::TypeDesc format, int subimage)
{
    auto in = OIIO::ImageInput::open(path);
    // Failure to open, seek or read gives an empty vector; callers compare its size before they
    // compare bytes.
    if (!in || !in->seek_subimage(subimage, 0)) return {};
    const OIIO::ImageSpec& spec = in->spec();
    std::vector<uint8_t> pixels(spec.image_pixels() * size_t(spec.nchannels) * format.size());
    if (!in->read_image(subimage, 0, 0, spec.nchannels, format, pixels.data())) return {};
    return pixels;
}

std::string iinfo(const std::string& path)
{
    std::string out;
    ZolTest::run("iinfo -v '" + path + "'", &out);
    return out;
}

} // namespace OiioTest
