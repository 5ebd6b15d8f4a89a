/*
 * Makes a small DNG for tests. It writes 16-bit samples to a side file, then builds one shell
 * command that wraps them as a TIFF, sets the tags for the chosen kind and has the result
 * identified. The steps are joined by &&, so the first failure stops the chain and makeDng()
 * returns false.
 */
#include "ZolTest/DngFile.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <cstdint>
#include <sstream>
#include <vector>

namespace ZolTest {

namespace {

// Samples that vary across the image, below the 16-bit white level.
std::vector<uint8_t> rampSamples(int width, int height, int channels)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // The values stay within 500 to 30499. For x = 1, y = 0, c = 1 the value is 1397 +
                // 500 = 1897, or 0x0769, stored as 0x69, 0x07.
                const unsigned v = unsigned(x * 397 + y * 131 + c * 1000) % 30000 + 500;
                bytes.push_back(uint8_t(v & 0xff));
                bytes.push_back(uint8_t(v >> 8));
            }
    return bytes;
}

// Lets spaces and dollar signs through the shell unchanged; the path itself must hold no single
// quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

} // namespace

bool makeDng(const std::string& path, const Dng& dng)
{
    const int channels = dng.kind == Dng::LinearRGB ? 3 : 1;
    const std::string samples = path + ".samples";
    writeFileBytes(samples, rampSamples(dng.width, dng.height, channels));

    std::ostringstream script;
    script << "raw2tiff -w " << dng.width << " -l " << dng.height << " -b " << channels << " -d short -c none -p "
           << (channels == 3 ? "rgb -i pixel " : "minisblack ") << quoted(samples) << ' ' << quoted(path)
           << " && tiffset -s 50706 1 4 0 0 " << quoted(path);
    if (dng.kind == Dng::Bayer)
        script << " && tiffset -s 262 32803 " << quoted(path) << " && tiffset -s 33421 2 2 " << quoted(path)
               << " && tiffset -s 33422 4 0 1 1 2 " << quoted(path);
    else
        script << " && tiffset -s 262 34892 " << quoted(path);
    // A one-colour file gets neither the matrix nor the neutral values.
    if (dng.kind != Dng::OneColour)
        script << " && tiffset -s 50721 9 0.8 -0.1 -0.05 -0.2 1.1 0.1 0.02 -0.1 0.9 " << quoted(path)
               << " && tiffset -s 50728 3 " << dng.asShotNeutral[0] << ' ' << dng.asShotNeutral[1] << ' '
               << dng.asShotNeutral[2] << ' ' << quoted(path);
    script << " && tiffset -s 271 TestMake " << quoted(path) << " && tiffset -s 272 TestModel " << quoted(path)
           << " && tiffset -s 50708 'TestMake TestModel' " << quoted(path);
    // Added without quotes, so dng.exif can hold several exiftool options.
    if (!dng.exif.empty()) script << " && exiftool -q -overwrite_original " << dng.exif << ' ' << quoted(path);
    // A file that raw-identify rejects makes the whole call fail. The samples are removed only
    // after it succeeds.
    script << " && raw-identify " << quoted(path) << " >/dev/null && rm " << quoted(samples);
    return run(script.str()) == 0;
}

} // namespace ZolTest
