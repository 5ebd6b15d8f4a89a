// The float-image Cineon reader and writer: codings, header and failures.
#include <ZolImg/CineonIff.h>
#include <ZolImg/IffExc.h>

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

using ZolImg::CineonIff;
using Pixel = ZolMath::Vec4<float>;

namespace {

// Runs the float Cineon writer and reader mostly on in-memory strings. The helper below returns a
// whole file as bytes, which the tests inspect at fixed offsets, feed back to the reader, or
// damage first. With 1 x 1 images the single pixel word directly follows the 2048-byte header, so
// one code can be checked without decoding the file. The error test also needs standard error
// captured, because the reader reports a bad magic number there as well as throwing.
std::string written(const CineonIff::FloatImage& image, bool log, int rOffset = 0, const char* name = "n")
{
    std::ostringstream out;
    CineonIff::write(&image, out, name, rOffset, 0, 0, log);
    return out.str();
}

// Cineon words are big-endian here and memcpy keeps file order, so the swap gives the value on a
// little-endian machine. The file must hold at least four bytes.
uint32_t lastWord(const std::string& file)
{
    uint32_t w;
    std::memcpy(&w, file.data() + file.size() - 4, 4);
    return __builtin_bswap32(w);
}

} // namespace

TEST(CineonIff, LinearAndLogCodes)
{
    Pixel white(1.0f, 1.0f, 1.0f, 1.0f);
    const CineonIff::FloatImage image(1, 1, &white);
    const std::string linear = written(image, false);
    EXPECT_EQ(linear.size(), 2052u);
    // Three codes of 1023 sit at bits 22, 12 and 2, and the two lowest bits stay zero, hence FC at
    // the end.
    EXPECT_EQ(linear.substr(2048), "\xFF\xFF\xFF\xFC");
    EXPECT_EQ(lastWord(written(image, true)), 684u << 22 | 684u << 12 | 684u << 2);
    // An offset of 100 on full white stays at 1023 instead of wrapping to 99.
    EXPECT_EQ(lastWord(written(image, false, 100)) >> 22, 1023u);

    struct Case
    {
        float value;
        unsigned code;
    };
    // Codes round down: 1.0 lies just under the value of code 685, so it gives 684. Values outside
    // the table's range clamp, 0.005 to 0 and 100 to 1023.
    for (const Case& c : {Case{1.0f, 684}, Case{0.18f, 461}, Case{2.0f, 775}, Case{10.0f, 984}, Case{0.0f, 0},
                          Case{0.005f, 0}, Case{100.0f, 1023}})
        EXPECT_EQ(CineonIff::encode(c.value, 0, true), c.code) << c.value;
    EXPECT_FLOAT_EQ(CineonIff::decode(0, 0, true), 0.005207989f);
    EXPECT_FLOAT_EQ(CineonIff::decode(685, 0, true), 1.0000082f);
    EXPECT_FLOAT_EQ(CineonIff::decode(1023, 0, true), 13.386587f);
    // Decoding wraps the offset code to ten bits: 1000 + 100 = 1100, less 1024 is 76.
    EXPECT_EQ(CineonIff::decode(1000, 100, true), CineonIff::decode(76, 0, true));
    EXPECT_EQ(CineonIff::encode(std::nanf(""), 0, false), 0u);
}

TEST(CineonIff, HeaderFields)
{
    // Zero width means no pixel data, so the null pointer is never needed and the file is the
    // header alone.
    const CineonIff::FloatImage empty(0, 3, nullptr);
    const std::string file = written(empty, false, 0, nullptr);
    ASSERT_EQ(file.size(), 2048u);
    EXPECT_EQ(file.substr(0, 4), "\x80\x2A\x5F\xD7");
    EXPECT_EQ(file.substr(20, 4), std::string("\0\0\x08\0", 4));
    EXPECT_EQ(std::string(file.c_str() + 24), "V4.5");
    EXPECT_EQ(std::string(file.c_str() + 32), "unnamed");
    EXPECT_EQ(std::string(file.c_str() + 720), "unnamed");
    EXPECT_EQ(std::string(file.c_str() + 844), "Plimb Software");
    EXPECT_EQ(file[681], 5);
}

TEST(CineonIff, ReadsWhatItWrote)
{
    Pixel pixels[2] = {{0.5f, 0.25f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    const CineonIff::FloatImage image(1, 2, pixels);
    std::istringstream in(written(image, false));
    const std::unique_ptr<CineonIff::FloatImage> back(CineonIff::read(in, 0, 0, 0, false));
    ASSERT_EQ(back->width, 1);
    ASSERT_EQ(back->height, 2);
    // 0.5 * 1023 = 511.5 is stored as 511, so the value returned is slightly below the one
    // written.
    EXPECT_FLOAT_EQ(back->at(0, 0).x, 511.0f / 1023.0f);
    EXPECT_FLOAT_EQ(back->at(0, 1).y, 1.0f);
    EXPECT_EQ(back->at(0, 1).w, 1.0f);
}

TEST(CineonIff, BadFilesThrow)
{
    // The magic number in reversed byte order, padded to a full 2048-byte header so that the
    // length cannot be what fails.
    std::istringstream little(std::string("\xD7\x5F\x2A\x80", 4) + std::string(2044, '\0'));
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_THROW(CineonIff::read(little, 0, 0, 0, false), ZolImg::IffExc);
    EXPECT_EQ(errors.text(),
              "Bad magic number. was supposed to be: 2150260695\nInstead got: 3613338240\n");

    Pixel white(1.0f, 1.0f, 1.0f, 1.0f);
    std::string truncated = written(CineonIff::FloatImage(1, 1, &white), false);
    // Leaves two of the pixel's four bytes.
    truncated.resize(2050);
    std::istringstream shortData(truncated);
    EXPECT_THROW(CineonIff::read(shortData, 0, 0, 0, false), ZolImg::IffExc);

    const CineonIff::FloatImage one(1, 1, &white);
    try
    {
        CineonIff::write(&one, "/nonexistent-dir/a.cin", 0, 0, 0, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZolImg::IffExc& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("ZolImg::IffExc: cannot open /nonexistent-dir/a.cin", 0), 0u);
    }
}
