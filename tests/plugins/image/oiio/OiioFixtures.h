#ifndef ZOL_TEST_OIIOFIXTURES_H
#define ZOL_TEST_OIIOFIXTURES_H

#include <ZolTest/LoadedImagePlugin.h>

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OiioTest {

// fmt_oiio as the host loads it.
struct OiioPlugin : ZolTest::LoadedImagePlugin
{
    OiioPlugin() : LoadedImagePlugin("fmt_oiio") {}

    // Runs `oiiotool <arguments> -o <name>` and returns the file's path.
    std::string oiiotool(const std::string& arguments, const std::string& name) const;
};

// The bytes of subimage `subimage` as OpenImageIO itself delivers them in `format`.
std::vector<uint8_t> oiioPixels(const std::string& path, OIIO::TypeDesc format, int subimage = 0);

// What `iinfo -v` prints about the file.
std::string iinfo(const std::string& path);

} // namespace OiioTest

#endif
