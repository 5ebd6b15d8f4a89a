// The output-device converters against FFmpeg's own packing of the same 4:2:2
// picture (its v210 encoder, its uyvy422 and p216le raw layouts). The 4:4:4
// read-back repeats each chroma sample over its pixel pair, so the converters'
// averaging gives the 4:2:2 samples exactly.
#include <ZolFB/PixelConverters.h>
#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A 4:2:2 picture: luma per pixel, Cb and Cr per pixel pair, row by row.
struct Picture422
{
    int width, height;
    std::vector<uint16_t> y, cb, cr;

    Picture422(int w, int h, uint16_t low, uint16_t high, unsigned seed) : width(w), height(h)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> sample(low, high);
        for (int i = 0; i < w * h; ++i) y.push_back(uint16_t(sample(random)));
        for (int i = 0; i < w / 2 * h; ++i) cb.push_back(uint16_t(sample(random)));
        for (int i = 0; i < w / 2 * h; ++i) cr.push_back(uint16_t(sample(random)));
    }

    size_t chroma(int x, int row) const { return size_t(row) * size_t(width / 2) + size_t(x / 2); }

    // The read-back of 8-bit samples: Y', Cb, Cr bytes per pixel.
    std::vector<uint8_t> readBack8() const
    {
        std::vector<uint8_t> out;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
            {
                out.push_back(uint8_t(y[size_t(row * width + x)]));
                out.push_back(uint8_t(cb[chroma(x, row)]));
                out.push_back(uint8_t(cr[chroma(x, row)]));
            }
        return out;
    }

    // The read-back of 10-bit samples: one word per pixel.
    std::vector<uint32_t> readBack10() const
    {
        std::vector<uint32_t> out;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                out.push_back(uint32_t(y[size_t(row * width + x)]) | uint32_t(cb[chroma(x, row)]) << 10 |
                              uint32_t(cr[chroma(x, row)]) << 20);
        return out;
    }

    // Planar Y, U, V with `bytes` per sample, little-endian, each sample << shift.
    std::vector<uint8_t> planar(int bytes, int shift) const
    {
        std::vector<uint8_t> out;
        for (const std::vector<uint16_t>* plane : {&y, &cb, &cr})
            for (uint16_t v : *plane)
            {
                const unsigned value = unsigned(v) << shift;
                out.push_back(uint8_t(value));
                if (bytes == 2) out.push_back(uint8_t(value >> 8));
            }
        return out;
    }
};

// FFmpeg's rendering of a raw planar picture: the output file's bytes.
std::vector<uint8_t> ffmpeg(const Picture422& picture, const std::vector<uint8_t>& planar, const std::string& inFormat,
                            const std::string& output)
{
    const ZolTest::TempDir dir;
    ZolTest::writeFileBytes(dir.file("in.yuv"), planar);
    const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height);
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt " + inFormat + " -s " + size +
                                " -i " + dir.file("in.yuv") + " " + output + " -f rawvideo " + dir.file("out.raw");
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    return ZolTest::readFileBytes(dir.file("out.raw"));
}

template <typename T>
std::vector<uint8_t> bytesOf(const std::vector<T>& v)
{
    std::vector<uint8_t> out(v.size() * sizeof(T));
    std::memcpy(out.data(), v.data(), out.size());
    return out;
}

} // namespace

TEST(PixelConvertersAgainstFfmpeg, UYVY)
{
    const Picture422 picture(16, 3, 0, 255, 1);
    const std::vector<uint8_t> src = picture.readBack8();
    std::vector<uint8_t> ours(size_t(picture.width) * picture.height * 2);
    subsample422_8bit_UYVY_MP(picture.width, picture.height, src.data(), ours.data());
    EXPECT_EQ(ours, ffmpeg(picture, picture.planar(1, 0), "yuv422p", "-pix_fmt uyvy422"));
}

TEST(PixelConvertersAgainstFfmpeg, V210)
{
    // 48 pixels fill a row of FFmpeg's v210 (128 bytes) without padding; its
    // encoder keeps samples within 4 to 1019.
    const Picture422 picture(48, 3, 4, 1019, 2);
    const std::vector<uint32_t> src = picture.readBack10();
    const size_t stride = 128;
    std::vector<uint8_t> ours(stride * size_t(picture.height));
    subsample422_10bit_MP(picture.width, picture.height, src.data(), ours.data(), size_t(picture.width) * 4, stride);
    EXPECT_EQ(ours, ffmpeg(picture, picture.planar(2, 0), "yuv422p10le", "-c:v v210"));
}

TEST(PixelConvertersAgainstFfmpeg, P216)
{
    const Picture422 picture(16, 3, 0, 1023, 3);
    const std::vector<uint32_t> src = picture.readBack10();
    const size_t stride = size_t(picture.width) * 2;
    std::vector<uint8_t> ours(stride * size_t(picture.height) * 2);
    packedYUV444_10bits_to_P216_MP(picture.width, picture.height, src.data(), ours.data(),
                                   ours.data() + stride * size_t(picture.height), size_t(picture.width) * 4, stride,
                                   false);
    EXPECT_EQ(ours, ffmpeg(picture, picture.planar(2, 6), "yuv422p16le", "-pix_fmt p216le"));
}
