// Headers that declare an image their file cannot hold are refused before a
// frame buffer is made; files cut late still read in part.
#include "DPXPluginHarness.h"

#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/QuickRefusal.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ZolFB;
using ZolTest::messageOf;

// Files found by fuzzing the plug-in, kept as they were found: each ends in
// one error line through the host, at once and without a large allocation.
TEST(DPXFuzzedFile, EndsInOneErrorThroughTheHost)
{
    ZolTest::TempDir dir;
    const std::string folder = DAMAGED_FILES;
    const struct
    {
        const char* file;
        const char* options;
        std::string error;
    } cases[] = {
        {"zero-width.dpx", "", "ERROR: DPX: bad image size 0 x 4104: "},
        {"huge-image.dpx", "", "ERROR: DPX: bad image size 131072 x 2048 for 1 bytes of pixel data: "},
        {"huge-image.dpx", "--format RGBA16", "ERROR: DPX: bad image size 131072 x 2048 for 1 bytes of pixel data: "},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder + "/" + c.file;
        const ZolTest::MeasuredRun run = ZolTest::runMeasured(std::string("IODPX_ARGS='") + c.options + "' " +
                                                              ZolTest::hostConvertCommand(path, dir.file("o.exr")));
        SCOPED_TRACE(std::string(c.file) + " " + c.options);
        ZolTest::expectQuickRefusal(run, c.error + path);
    }
}

TEST(DPXDamagedFile, AnImageWithoutPixelsIsABadImageSize)
{
    DPXPluginHarness dpx;
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{0, 2}, {4, 0}, {0, 0}})
    {
        DPXFixture f(4, 2, 10);
        f.header.image.pixelsPerLine = width;
        f.header.image.linesPerElement = height;
        f.data.assign(32, 0xAB);
        const std::string path = dpx.write(f);
        const std::string message =
            "DPX: bad image size " + std::to_string(width) + " x " + std::to_string(height) + ": " + path;
        EXPECT_EQ(messageOf<IOException>([&] { dpx.read(path); }), message);
        EXPECT_EQ(messageOf<IOException>([&] { dpx.info(f); }), message);
    }
}

// An element may lack up to 15/16 of its samples (packed without padding) and
// read in part; with less it is refused.
TEST(DPXDamagedFile, PixelDataBelowASixteenthOfTheImageIsRefused)
{
    DPXPluginHarness dpx;
    const struct
    {
        uint8_t bitSize;
        uint16_t packing;
        uint8_t descriptor;
        size_t leastBytes; // of 64 x 32 pixels: 2048 pixels
    } layouts[] = {
        {10, 1, 50, 2048 * 30 / 8}, {8, 0, 51, 2048 * 4}, {12, 0, 50, 2048 * 36 / 8}, {10, 1, 100, 2048 * 20 / 8},
        {16, 0, 50, 2048 * 6}};
    for (const auto& layout : layouts)
        for (const size_t bytes : {layout.leastBytes / 16, layout.leastBytes / 16 - 1})
        {
            SCOPED_TRACE(std::to_string(layout.bitSize) + "-bit descriptor " + std::to_string(layout.descriptor) +
                         ", " + std::to_string(bytes) + " bytes");
            DPXFixture f(64, 32, layout.bitSize, layout.packing, layout.descriptor);
            f.data.assign(bytes, 0x5A);
            const std::string path = dpx.write(f);
            if (bytes == layout.leastBytes / 16)
            {
                const auto buffers = dpx.read(path);
                ASSERT_EQ(buffers.size(), 1u);
                // (4:2:2 data is read without a check for shortness.)
                EXPECT_EQ(buffers[0]->hasAttribute("PartialImage"), layout.descriptor != 100);
            }
            else
                EXPECT_EQ(messageOf<IOException>([&] { dpx.read(path); }),
                          "DPX: bad image size 64 x 32 for " + std::to_string(bytes) + " bytes of pixel data: " + path);
        }
}
