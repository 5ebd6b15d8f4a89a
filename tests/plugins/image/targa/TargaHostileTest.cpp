// Damaged and hostile Targa files: the plug-in's refusals, or a partial image
// that holds what the file has and black for the rest; never a read past the file.
#include "TargaHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/Exception.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

std::string readError(const TargaHarness& tga, const std::string& path)
{
    return messageOf<IOException>([&] { tga.read(path); });
}

std::string infoError(const TargaHarness& tga, const std::string& path)
{
    return messageOf<IOException>([&] { tga.info(path); });
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first `size` bytes of `bytes` as the file `path`.
const std::string& writeCut(const std::string& path, const std::string& bytes, size_t size)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(size));
    return path;
}

} // namespace

TEST(TargaHostile, HeadersTheReadersRefuse)
{
    const TargaHarness tga;
    struct Case
    {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {"type=1 cmaptype=1 cmaplength=2 cmapsize=24", "TARGA: unsupport TARGA image type "},
        {"type=9 cmaptype=1 cmaplength=2 cmapsize=24", "TARGA: unsupport TARGA image type "},
        {"type=3 depth=8", "TARGA: unsupport TARGA image type "},
        {"type=11 depth=8", "TARGA: unsupport TARGA image type "},
        {"type=0", "TARGA: unsupport TARGA image type "},
        {"type=7", "TARGA: cannot open "},
        {"cmaptype=2", "TARGA: cannot open "},
        {"cmaplength=4", "TARGA: cannot open "},
        {"cmapsize=24", "TARGA: cannot open "},
        {"width=0", "TARGA: cannot open "},
        {"width=65535 height=65535", "TARGA: cannot open "},
        {"pixels=010203 cut=17", "TARGA: cannot open "},
        {"pixels=010203 cut=0", "TARGA: cannot open "},
    };
    for (const Case& c : cases)
    {
        const std::string path = tga.make("bad.tga", c.keys);
        EXPECT_EQ(readError(tga, path), c.message + path) << c.keys;
        EXPECT_EQ(infoError(tga, path), c.message + path) << c.keys;
    }
    const std::string missing = tga.dir.file("missing.tga");
    EXPECT_EQ(infoError(tga, missing), "Unable to open TARGA file \"" + missing + "\" for reading");
    EXPECT_NE(messageOf<std::exception>([&] { tga.read(missing); }), ZolTest::noException);
}

TEST(TargaHostile, FilesCutAnywhereGivePartialImagesWithBlackBeyondTheData)
{
    const TargaHarness tga;
    // 4 x 2 images with an ID and a colour map, raw and run-length, 16, 24 and 32 bits.
    const char* const layouts[] = {
        "type=2 depth=24 id=name cmaptype=1 cmaplength=2 cmapsize=32 pixels=" "0a0b0c" "0a0b0c" "0a0b0c" "0a0b0c" "0a0b0c" "0a0b0c" "0a0b0c" "0a0b0c",
        "type=10 depth=32 id=n cmaptype=1 cmaplength=1 cmapsize=16 pixels=" "820a0b0c0d" "010a0b0c0d0a0b0c0d" "820a0b0c0d",
        "type=10 depth=16 pixels=" "87ff7f",
        "type=2 depth=16 pixels=" "ff7fff7fff7fff7fff7fff7fff7fff7f",
    };
    for (const char* layout : layouts)
    {
        const std::string whole = tga.make("whole.tga", std::string("width=4 height=2 ") + layout);
        const std::string bytes = fileBytes(whole);
        const auto complete = tga.read(whole);
        EXPECT_FALSE(complete->hasAttribute("PartialImage")) << layout;
        for (size_t cut = 18; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(std::string(layout) + " cut at " + std::to_string(cut));
            const auto fb = tga.read(writeCut(tga.dir.file("cut.tga"), bytes, cut));
            EXPECT_EQ(attributeText(*fb, "PartialImage"), "1");
            EXPECT_EQ(fb->findAttribute("PartialImage")->valueAsString(), "1");
            EXPECT_NE(dynamic_cast<const TypedFBAttribute<double>*>(fb->findAttribute("PartialImage")), nullptr);
            // Every pixel is the complete file's or black, and the black ones come last.
            bool black = false;
            for (int i = 0; i < 8; ++i)
            {
                const unsigned char* p = fb->pixels() + 4 * i;
                const bool isBlack = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
                if (!isBlack)
                {
                    EXPECT_FALSE(black) << i;
                    EXPECT_EQ(std::memcmp(p, complete->pixels() + 4 * i, 4), 0) << i;
                }
                black = black || isBlack;
            }
        }
    }
}

TEST(TargaHostile, HeaderOnlyFilesAndPacketsPastTheEnd)
{
    const TargaHarness tga;
    for (const char* keys : {"width=3 height=3", "type=10 width=3 height=3", "type=10 width=3 height=3 pixels=ff",
                             "type=10 width=3 height=3 pixels=050102", "width=3 height=3 id=abcdefgh cut=20",
                             "width=3 height=3 cmaptype=1 cmaplength=60000 cmapsize=32 cut=40"})
    {
        SCOPED_TRACE(keys);
        const auto fb = tga.read(tga.make("short.tga", keys));
        EXPECT_EQ(fb->width(), 3);
        EXPECT_EQ(attributeText(*fb, "PartialImage"), "1");
        EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 36), std::vector<unsigned char>(36, 0));
        EXPECT_EQ(tga.info(tga.dir.file("short.tga")).width, 3);
    }
    const auto fb = tga.read(tga.make("id.tga", "width=1 height=1 id=abcdefgh cut=21"));
    EXPECT_EQ(attributeText(*fb, "TARGA/ImageIdentifier"), "abc");
}

TEST(TargaHostile, AFooterNeedsRoomForAHeaderBeforeIt)
{
    const TargaHarness tga;
    // 42 bytes whose last 18 are the signature: the 26 bytes before the end begin inside the header.
    const std::string path = tga.make("tiny.tga", "width=1 height=1 pixels=00000000000054525545564953494f4e2d5846494c452e00");
    EXPECT_EQ(attributeText(*tga.read(path), "TARGA/Signature"), "N/A");
    EXPECT_EQ(attributeText(tga.info(path).proxy, "TARGA/Signature"), "N/A");
}
