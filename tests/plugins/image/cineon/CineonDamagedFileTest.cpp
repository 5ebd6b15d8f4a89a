// Cineon headers that declare an image their file cannot hold are refused
// before anything is allocated for it.
#include <ZolImg/CineonIff.h>
#include <ZolImg/IffExc.h>

#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/QuickRefusal.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/Exception.h>
#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using ZolImg::CineonIff;
using ZolTest::messageOf;

namespace {

// A 4 x 2 file of our writer, its size fields set to `width` x `height`, its
// pixel data cut to `pixelBytes`.
std::string cineonFile(const ZolTest::TempDir& dir, uint32_t width, uint32_t height, long pixelBytes)
{
    std::vector<ZolMath::Vec4<float>> pixels(8, ZolMath::Vec4<float>(0.5f, 0.5f, 0.5f, 1.0f));
    const CineonIff::FloatImage image(4, 2, pixels.data());
    const std::string path = dir.file("f.cin");
    CineonIff::write(&image, path.c_str(), 0, 0, 0, false);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const unsigned char size[8] = {uint8_t(width >> 24),  uint8_t(width >> 16),  uint8_t(width >> 8),  uint8_t(width),
                                   uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height)};
    f.seekp(200);
    f.write(reinterpret_cast<const char*>(size), 8);
    f.close();
    ::truncate(path.c_str(), 2048 + pixelBytes);
    return path;
}

} // namespace

// The file found by fuzzing the DPX plug-in (which reads Cineon files too),
// kept as it was found: one error line through the host, at once and without
// a large allocation, by either plug-in.
TEST(CineonFuzzedFile, EndsInOneErrorThroughTheHost)
{
    ZolTest::TempDir dir;
    const std::string found = std::string(DAMAGED_FILES) + "/huge-image.cin";
    const std::string asDpx = dir.file("huge-image.dpx");
    std::filesystem::copy_file(found, asDpx);
    for (const std::string& path : {found, asDpx})
    {
        const ZolTest::MeasuredRun run = ZolTest::runMeasured(ZolTest::hostConvertCommand(path, dir.file("o.exr")));
        SCOPED_TRACE(path);
        ZolTest::expectQuickRefusal(run,
                                    "ERROR: CIN: bad image size 2560 x 65536 for 3431 bytes of pixel data: " + path);
    }
}

TEST(CineonDamagedFile, ImagesWithoutPixelsOrWithTooLittleDataAreRefused)
{
    ZolTest::TempDir dir;
    ZolTest::PluginLoader loader("fmt_cineon");
    const auto* io = loader.object<ZolFB::FrameBufferIO>();
    const auto readError = [&](const std::string& path) {
        return messageOf<ZolFB::IOException>([&] {
            ZolFB::FrameBuffer fb;
            io->readImage(fb, path, ZolFB::FrameBufferIO::ReadRequest());
        });
    };
    const auto infoError = [&](const std::string& path) {
        return messageOf<ZolFB::IOException>([&] {
            ZolFB::FBInfo info;
            io->getImageInfo(path, info);
        });
    };

    std::string path = cineonFile(dir, 0, 2, 32);
    EXPECT_EQ(readError(path), "CIN: bad image size 0 x 2: " + path);
    EXPECT_EQ(infoError(path), "CIN: bad image size 0 x 2: " + path);

    // 64 x 32 pixels of 30 bits: 7680 bytes; a sixteenth (480) still reads in part.
    path = cineonFile(dir, 64, 32, 480);
    ZolFB::FrameBuffer fb;
    io->readImage(fb, path, ZolFB::FrameBufferIO::ReadRequest());
    EXPECT_EQ(fb.attributeValue<float>("PartialImage"), 1.0f);
    path = cineonFile(dir, 64, 32, 479);
    EXPECT_EQ(readError(path), "CIN: bad image size 64 x 32 for 479 bytes of pixel data: " + path);
}

// The float reader has no partial images: short pixel data is an error found
// before the image is made.
TEST(CineonDamagedFile, TheFloatReaderRefusesShortDataBeforeAllocating)
{
    ZolTest::TempDir dir;
    const std::string path = cineonFile(dir, 16384, 16384, 1000);
    std::ifstream in(path, std::ios::binary);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf<ZolImg::IffExc>([&] { delete CineonIff::read(in, 0, 0, 0, false); }),
              "ZolImg::IffExc: the Cineon pixel data is truncated");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}
