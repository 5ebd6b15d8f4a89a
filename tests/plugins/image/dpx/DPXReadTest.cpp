// Reading DPX byte fixtures: layouts, byte orders, short and hostile files,
// image elements as views, and the header's attributes.
#include "DPXPluginHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>
#include <ZolImg/CineonIff.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::noAttribute;
using ZolTest::messageOf;

namespace {

// Gives all channels one value, white by default. Each pixel takes one 4-byte word, so 4 x 2
// pixels make 32 bytes of data.
DPXFixture rgb10(int width, int height, unsigned value = 1023)
{
    DPXFixture f(width, height, 10);
    f.words10(std::vector<unsigned>(size_t(width * height * 3), value));
    return f;
}

} // namespace

TEST(DPXRead, BothByteOrdersGiveTheSamePixels)
{
    DPXPluginHarness dpx("--format RGB16");
    for (bool big : {false, true})
    {
        DPXFixture f(2, 1, 10);
        // This must come before words10, which swaps each word as it is appended.
        f.bigEndian = big;
        f.words10({1023, 512, 0, 1, 2, 3});
        const auto buffers = dpx.read(f);
        ASSERT_EQ(buffers.size(), 1u);
        const FrameBuffer& fb = *buffers[0];
        EXPECT_EQ(fb.numChannels(), 3);
        // Ten bits are scaled by 65535 / 1023 and cut: 512 gives 32799, and 1, 2, 3 give 64, 128,
        // 192.
        EXPECT_EQ((std::vector<uint16_t>(fb.pixels<uint16_t>(), fb.pixels<uint16_t>() + 6)),
                  (std::vector<uint16_t>{65535, 32799, 0, 64, 128, 192}));
        // The note about swapping must be there for the big-endian file and absent for the other.
        EXPECT_EQ(attributeText(fb, "IOdpx/Other").rfind("Swapped ", 0) == 0, big);
        EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    }
}

TEST(DPXRead, StorageFormatsShapeTenBitData)
{
    struct Case
    {
        const char* format;
        int planes;
        int channels;
        FrameBuffer::DataType type;
    };
    // A packed format counts as one channel because a whole pixel sits in one word; planar formats
    // have one channel in each of three planes.
    const Case cases[] = {{"RGB8", 1, 3, FrameBuffer::UCHAR},        {"RGBA8", 1, 4, FrameBuffer::UCHAR},
                          {"RGBA16", 1, 4, FrameBuffer::USHORT},     {"RGB10_A2", 1, 1, FrameBuffer::PACKED_R10_G10_B10_X2},
                          {"A2_BGR10", 1, 1, FrameBuffer::PACKED_X2_B10_G10_R10}, {"RGB8_PLANAR", 3, 1, FrameBuffer::UCHAR},
                          {"RGB16_PLANAR", 3, 1, FrameBuffer::USHORT}};
    for (const Case& c : cases)
    {
        DPXPluginHarness dpx((std::string("--format ") + c.format).c_str());
        const auto buffers = dpx.read(rgb10(4, 3));
        ASSERT_EQ(buffers.size(), 1u);
        EXPECT_EQ(buffers[0]->numPlanes(), c.planes) << c.format;
        EXPECT_EQ(buffers[0]->numChannels(), c.channels) << c.format;
        EXPECT_EQ(buffers[0]->dataType(), c.type) << c.format;
        EXPECT_FALSE(buffers[0]->hasAttribute("PartialImage")) << c.format;
        FBInfo info = dpx.info(rgb10(4, 3));
        EXPECT_EQ(info.dataType, c.type) << c.format;
        // The description gives the data type the read will use, but its channel count stays at
        // the file's three, even where the buffer has four or one.
        EXPECT_EQ(info.numChannels, 3);
    }
}

TEST(DPXRead, ShortTenBitDataIsAPartialImage)
{
    // 4 x 2 pixels need 32 bytes; a file missing its last row is partial.
    struct Case
    {
        size_t bytes;
        bool partial;
        uint8_t lastRow;
    };
    // A row is 16 bytes. With 28 bytes the second row lacks just its last pixel, yet its first
    // pixel is 0 too: an incomplete row is not read in part. The first row is whole in all cases
    // and stays 255.
    for (const Case& c : {Case{32, false, 255}, Case{28, true, 0}, Case{20, true, 0}, Case{16, true, 0}})
    {
        DPXPluginHarness dpx("--format RGB8");
        DPXFixture f = rgb10(4, 2);
        f.data.resize(c.bytes);
        const auto buffers = dpx.read(f);
        EXPECT_EQ(buffers[0]->hasAttribute("PartialImage"), c.partial) << c.bytes;
        EXPECT_EQ(buffers[0]->scanline<uint8_t>(0)[0], 255) << c.bytes;
        EXPECT_EQ(buffers[0]->scanline<uint8_t>(1)[0], c.lastRow) << c.bytes;
    }
}

TEST(DPXRead, UnpaddedTenBitDataOfFilledSizeIsReadAsFilled)
{
    DPXPluginHarness dpx("--format RGB8");
    DPXFixture f = rgb10(4, 2);
    // Without padding, 8 pixels of 30 bits would take 30 bytes. The fixture holds 32, the size of
    // filled words, and the reader goes by that size rather than by this field.
    f.header.image.element[0].packing = 0;
    ZolTest::CapturedOutput output;
    const auto buffers = dpx.read(f);
    const std::string printed = output.text();
    EXPECT_EQ(printed, "WARNING: DPX: image claims no padding but data size indicates otherwise, reading as if LSB "
                       "padded\n");
    EXPECT_EQ(attributeText(*buffers[0], "IOdpx/Comment"), "Assumed LSB padding from data size\n");
    // The read keeps the header's own packing in the attribute, although it decoded the data as
    // padded.
    EXPECT_EQ(attributeText(*buffers[0], "DPX-0/Packing"), "Not Padded");

    // Describing the file takes another path: it warns on standard error, with other words, and
    // reports the packing as already corrected.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const FBInfo info = dpx.info(f);
    EXPECT_EQ(errors.text(), "WARNING: DPX metadata specifies unaligned pixels: ignoring\n");
    EXPECT_EQ(attributeText(info.proxy, "DPX-0/Packing"), "LSB Padded");
}

TEST(DPXRead, TenBitRGBAWithAPackedStorageFormatIsReadAsEightBitRGBA)
{
    DPXPluginHarness dpx("--format RGB10_A2");
    DPXFixture f(3, 1, 10, 1, 51);
    // Three RGBA pixels are 12 samples, which fill four words exactly. A pixel's fourth sample
    // falls into the next word, so pixels do not line up with words.
    f.words10(std::vector<unsigned>(12, 1023));
    const auto buffers = dpx.read(f);
    EXPECT_EQ(buffers[0]->numChannels(), 4);
    // The packed format has no room for ten bits of alpha, so the reader gives up the requested
    // format to keep the fourth channel.
    EXPECT_EQ(buffers[0]->dataType(), FrameBuffer::UCHAR);
    // Index 11 is the alpha of the third pixel, the last sample in the data.
    EXPECT_EQ(buffers[0]->pixels<uint8_t>()[11], 255);
    EXPECT_EQ(attributeText(*buffers[0], "IOdpx/Comment"), "Used non-spec scanline boundaries.\n");
    EXPECT_FALSE(buffers[0]->hasAttribute("PartialImage"));
}

TEST(DPXRead, AlignedCompleteEightBitRGBAIsSharedWithTheReadBuffer)
{
    DPXPluginHarness dpx;
    DPXFixture f(2, 2, 8, 0, 51);
    // This swaps just the header here: the pixel bytes are pushed straight into data and do not
    // pass through word().
    f.bigEndian = true;
    for (unsigned char i = 0; i < 16; ++i) f.data.push_back(i);
    const auto buffers = dpx.read(f);
    EXPECT_EQ(attributeText(*buffers[0], "IOdpx/Other").rfind("Swapped Raw  LSbs=0x", 0), 0u);
    // The last of the 16 bytes is unchanged, so the bytes were not reordered although the header
    // was swapped.
    EXPECT_EQ(buffers[0]->pixels<uint8_t>()[15], 15);
}

TEST(DPXRead, UnsupportedLayoutsAreRefused)
{
    DPXPluginHarness dpx;
    struct Case
    {
        uint8_t bits;
        uint16_t packing;
        uint8_t descriptor;
    };
    for (const Case& c : {Case{32, 0, 50}, Case{64, 0, 50}, Case{10, 2, 50}, Case{12, 2, 50}, Case{8, 0, 6}})
    {
        DPXFixture f(2, 2, c.bits, c.packing, c.descriptor);
        // Enough data that its size is not the cause of the refusal: the largest case needs 2 * 2
        // * 3 * 8 = 96 bytes, and 64 is well above a sixteenth of that.
        f.data.assign(64, 0);
        const std::string path = dpx.write(f);
        const std::string expected = "DPX: unsupported internal layout " + path;
        EXPECT_EQ(messageOf<ZolExc::Exception>([&] { dpx.read(path); }), expected) << int(c.bits);
        // The description must refuse the same layouts with the same message, so a host learns of
        // it before it reads pixels.
        EXPECT_EQ(messageOf<ZolExc::Exception>([&] {
                      FBInfo info;
                      dpx.io->getImageInfo(path, info);
                  }),
                  expected);
    }
}

TEST(DPXRead, TruncatedAndHostileFilesGiveClearErrors)
{
    DPXPluginHarness dpx;
    const std::string path = dpx.dir.file("bad.dpx");
    // Reads whatever the path holds at the time of the call; the cases below rewrite the same
    // file.
    auto readError = [&] { return messageOf<ZolExc::Exception>([&] { dpx.read(path); }); };

    // Image data offset at the end of the file: one empty buffer stays in the vector.
    DPXFixture atEnd = rgb10(2, 2);
    // The file is now the 2048-byte header alone, so the image offset equals the file size.
    atEnd.data.clear();
    atEnd.write(path);
    FrameBufferIO::FrameBufferVector raw;
    // The plug-in is called directly because the vector has to be looked at after the throw; the
    // harness would return nothing.
    EXPECT_THROW(dpx.io->readImages(raw, path, FrameBufferIO::ReadRequest()), IOException);
    // The caller still has to release the buffer left by a failed read, so own() takes it over.
    EXPECT_EQ(ZolTest::own(raw).size(), 1u);
    EXPECT_EQ(readError(), "DPX: file truncated: " + path);

    // An element whose own data offset lies past the end of the file.
    DPXFixture pastEnd = rgb10(2, 2);
    // The header's general image offset stays valid, which shows that the element's own offset is
    // checked too.
    pastEnd.header.image.element[0].dataOffset = 1000000;
    pastEnd.write(path);
    EXPECT_EQ(readError(), "DPX: file truncated: " + path);

    // Sizes whose byte counts overflow, or that ask for absurd allocations.
    for (uint32_t width : {0xFFFFFFFFu, 0x10000000u, 100000u})
    {
        DPXFixture huge = rgb10(1, 1);
        huge.header.image.pixelsPerLine = width;
        huge.header.image.linesPerElement = 100000;
        huge.write(path);
        const std::string message = "DPX: bad image size " + std::to_string(width) + " x 100000: " + path;
        EXPECT_EQ(readError(), message);
        EXPECT_EQ(messageOf<ZolExc::Exception>([&] {
                      FBInfo info;
                      dpx.io->getImageInfo(path, info);
                  }),
                  message);
    }

    // A 100-byte file: with the DPX magic number it is truncated, without it is not DPX.
    std::vector<char> bytes(100, 'x');
    std::memcpy(bytes.data(), "XPDS", 4);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // read.
    std::ofstream(path, std::ios::binary).write(bytes.data(), 100);
    EXPECT_EQ(readError(), "DPX: file truncated: " + path);
    std::memcpy(bytes.data(), "\xD7\x5F\x2A\x80", 4);
    std::ofstream(path, std::ios::binary).write(bytes.data(), 100);
    EXPECT_EQ(readError(), "DPX: cannot open " + path);
    // The description adds the reason to the message, where the read above stops at the path.
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] {
                  FBInfo info;
                  dpx.io->getImageInfo(path, info);
              }),
              "DPX: cannot open " + path + " -- bad magic number");
}

TEST(DPXRead, ImageElementsAreOfferedAsViews)
{
    DPXPluginHarness dpx("--format RGB8");
    DPXFixture f = rgb10(2, 1, 1023);
    f.header.image.elementCount = 2;
    // The first element's two pixels take 8 bytes, so the second starts right behind them.
    f.element(1, 10).dataOffset = 2048 + 8;
    f.words10({0, 0, 0, 0, 0, 0});
    // Set after the words are made: the second element now claims 16 bits, needing 2 * 3 * 2 = 12
    // bytes, and has 8. The samples are zero, so the checked value does not depend on how they are
    // unpacked.
    f.header.image.element[1].bitSize = 16;

    const FBInfo info = dpx.info(f);
    // The line break is part of each view's name as the plug-in reports it.
    EXPECT_EQ(info.viewNames, (std::vector<std::string>{"0\n", "1\n"}));

    struct Case
    {
        FrameBufferIO::StringVector views;
        size_t buffers;
    };
    // An empty list reads one element, not both.
    for (const Case& c : {Case{{}, 1}, Case{{"1\n"}, 0}, Case{{"0\n", "1"}, 2}})
    {
        const auto buffers = dpx.read(f, c.views);
        EXPECT_EQ(buffers.size(), c.buffers);
        if (c.buffers == 2)
        {
            EXPECT_EQ(buffers[0]->scanline<uint8_t>(0)[0], 255);
            // The 16-bit element keeps 16-bit samples although RGB8 was asked for, so the two
            // buffers of one read differ in type.
            EXPECT_EQ(buffers[1]->scanline<uint16_t>(0)[0], 0);
            EXPECT_EQ(attributeText(*buffers[1], "DPX/BitSize"), "16");
            // The number in the attribute's prefix is the element's index in the file, while the
            // bit size above has no number.
            EXPECT_EQ(attributeText(*buffers[1], "DPX-1/Packing"), "LSB Padded");
        }
    }
}

TEST(DPXRead, ACineonFileWithADPXNameIsReadAsCineon)
{
    DPXPluginHarness dpx("--format RGB16");
    const std::string path = dpx.dir.file("scan.dpx");
    // The two pixels carry full values in different channels, so swapped pixels or channels would
    // show.
    ZolMath::Vec4<float> pixels[2] = {{1.0f, 0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    const ZolImg::CineonIff::FloatImage image(2, 1, pixels);
    ZolImg::CineonIff::write(&image, path.c_str(), 0, 0, 0, false);

    const auto buffers = dpx.read(path);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(attributeText(*buffers[0], "IOdpx/WARNING"), "File is actually a Cineon file");
    EXPECT_EQ(buffers[0]->pixels<uint16_t>()[0], 65535);
    // With three channels kept, index 4 is the green of the second pixel: 1 * 3 + 1.
    EXPECT_EQ(buffers[0]->pixels<uint16_t>()[4], 65535);
    FBInfo info;
    dpx.io->getImageInfo(path, info);
    EXPECT_EQ(info.width, 2);
    // The description follows the file's content as well, with CIN attributes in place of the DPX
    // ones.
    EXPECT_EQ(attributeText(info.proxy, "CIN/Version"), "V4.5");
}

TEST(DPXRead, OtherBitDepthsAndElementCounts)
{
    DPXPluginHarness dpx;
    // 12-bit RGBA: three planes, alpha not read, and a warning.
    DPXFixture rgba12(1, 1, 12, 1, 51);
    // Four samples of 16 bits each make 8 bytes, one complete pixel.
    rgba12.data.assign(8, 0xFF);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    auto buffers = dpx.read(rgba12);
    EXPECT_EQ(errors.text(), "WARNING: This type of RGBA DPX file is not currently supported.\n");
    EXPECT_EQ(buffers[0]->numPlanes(), 3);

    // 1-bit data: no pixels, but every header attribute.
    DPXFixture oneBit(4, 4, 1);
    // 16 pixels of three 1-bit samples need 6 bytes, so the data is not short.
    oneBit.data.assign(8, 0);
    buffers = dpx.read(oneBit);
    // The read succeeds without pixels, so callers have to check this pointer before they use it.
    EXPECT_EQ(buffers[0]->pixels(), nullptr);
    EXPECT_EQ(attributeText(*buffers[0], "DPX/BitSize"), "1");

    // No elements: nothing read, but the description is filled from element 0.
    DPXFixture none = rgb10(2, 2);
    none.header.image.elementCount = 0;
    // No elements is not an error: the result is an empty list.
    EXPECT_TRUE(dpx.read(none).empty());
    EXPECT_EQ(dpx.info(none).width, 2);
}

TEST(DPXRead, OrientationCodesSetEveryPlane)
{
    DPXPluginHarness dpx("--format RGB16_PLANAR");
    struct Case
    {
        uint16_t code;
        FrameBuffer::Orientation orientation;
        const char* name;
    };
    // The codes run from 0 to 7. The 9 stands for one out of range, which falls back to top left
    // and is named as undefined.
    for (const Case& c : {Case{0, FrameBuffer::TOPLEFT, "Top Left"}, Case{2, FrameBuffer::NATURAL, "Bottom Left"},
                          Case{6, FrameBuffer::TOPRIGHT, "Rotated Top Right"},
                          Case{7, FrameBuffer::BOTTOMRIGHT, "Rotated Bottom Right"},
                          Case{9, FrameBuffer::TOPLEFT, "-Undefined-"}})
    {
        DPXFixture f = rgb10(2, 2);
        f.header.image.orientation = c.code;
        const auto buffers = dpx.read(f);
        // Planes carry their own orientation, so setting the first alone would leave the others
        // wrong.
        for (const FrameBuffer* plane = buffers[0].get(); plane; plane = plane->nextPlane())
            EXPECT_EQ(plane->orientation(), c.orientation) << c.code;
        EXPECT_EQ(attributeText(*buffers[0], "DPX/Orientation"), c.name);
    }
}

TEST(DPXAttributes, TextFields)
{
    DPXPluginHarness dpx;
    DPXFixture f = rgb10(1, 1);
    // The fixture's text fields are zero, and an empty field gives no attribute at all.
    EXPECT_EQ(attributeText(dpx.info(f).proxy, "DPX/Creator"), noAttribute);

    // Filler bytes follow the text and its end mark; they must not show up in the attribute.
    std::memset(f.header.creator, 255, sizeof f.header.creator);
    std::strcpy(f.header.creator, "Scanner");
    // This field has no end mark, so the reader has to stop at its 200 bytes and not run into the
    // next field.
    std::memset(f.header.project, 'p', sizeof f.header.project);
    // Five bytes include the end mark. The byte outside ASCII is replaced by a question mark.
    std::memcpy(f.header.copyright, "caf\xE9", 5);
    // The text ends at the zero byte even though another character follows it in the field.
    std::memcpy(f.header.filmCount, "12\0x", 4);
    const FBInfo info = dpx.info(f);
    EXPECT_EQ(attributeText(info.proxy, "DPX/Creator"), "Scanner");
    EXPECT_EQ(attributeText(info.proxy, "DPX/Project"), std::string(200, 'p'));
    EXPECT_EQ(attributeText(info.proxy, "DPX/Copyright"), "caf?");
    EXPECT_EQ(attributeText(info.proxy, "DPX-MP/Count"), "12");
    EXPECT_EQ(attributeText(info.proxy, "DPX/Version"), "V2.0");
}

TEST(DPXAttributes, CodesAndTelevisionFields)
{
    DPXPluginHarness dpx;
    DPXFixture f = rgb10(1, 1);
    // A reference into the fixture, so later changes to e alter the header that is written.
    DPX::DPXImageElement& e = f.header.image.element[0];
    e.transfer = 1;
    e.colorimetric = 9;
    e.descriptor = 100;
    f.header.whiteLevel = 685.0f;
    f.header.blackLevel = 95.0f;
    f.header.breakPoint = 640.0f;
    f.header.gamma = 0.0f;
    f.header.interlace = 1;
    // Each hexadecimal digit is one decimal digit of the time: 0x10203004 reads as 10:20:30:04.
    f.header.timeCode = 0x10203004;
    f.header.pixelAspectH = 4;
    f.header.pixelAspectV = 3;
    const FBInfo info = dpx.info(f);
    const FrameBuffer& p = info.proxy;
    EXPECT_EQ(p.transferFunction(), ColorSpace::CineonLog());
    // The colour space used for the primaries and the name reported for the same code, NTSC below,
    // are set apart from each other.
    EXPECT_EQ(p.primaryColorSpace(), ColorSpace::Rec709());
    EXPECT_EQ(p.conversion(), ColorSpace::Rec601());
    EXPECT_EQ(p.attributeValue<float>(ColorSpace::WhitePoint()), 685.0f);
    EXPECT_EQ(p.attributeValue<float>(ColorSpace::BlackPoint()), 95.0f);
    EXPECT_EQ(p.attributeValue<float>(ColorSpace::BreakPoint()), 640.0f);
    // A gamma of zero is not passed on as a colour setting, but the header's value is still
    // reported below.
    EXPECT_FALSE(p.hasAttribute(ColorSpace::Gamma()));
    EXPECT_EQ(p.attributeValue<float>("DPX-TV/Gamma"), 0.0f);
    EXPECT_EQ(attributeText(p, "DPX-TV/Interlace"), "2:1");
    EXPECT_EQ(attributeText(p, "DPX-TV/TimeCode"), "10:20:30:04");
    EXPECT_EQ(attributeText(p, "DPX-0/Transfer"), "Printing Density");
    EXPECT_EQ(attributeText(p, "DPX-0/Colorimetric"), "NTSC");
    EXPECT_EQ(attributeText(p, "DPX-0/Descriptor"), "CbYCrY 4:2:2");
    // Horizontal over vertical, 4 / 3; the buffer has to carry the same ratio as the description.
    EXPECT_FLOAT_EQ(info.pixelAspect, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(p.pixelAspectRatio(), 4.0f / 3.0f);
    EXPECT_EQ(p.attributeValue<int>("ChannelsInFile"), 3);

    f.header.breakPoint = 600.0f;
    f.header.interlace = 7;
    e.descriptor = 5;
    e.packing = 5;
    // The descriptor alone causes this: packing stays at 5 below, and the description then
    // succeeds.
    EXPECT_THROW(dpx.info(f), UnsupportedException);
    e.descriptor = 50;
    const FBInfo second = dpx.info(f);
    // With the same white and black levels, 640 was passed on as a break point and 600 is not.
    EXPECT_FALSE(second.proxy.hasAttribute(ColorSpace::BreakPoint()));
    // A code without a name is kept as a number, so the attribute's type depends on its value.
    EXPECT_EQ(second.proxy.attributeValue<int>("DPX-TV/Interlace"), 7);
    EXPECT_EQ(attributeText(second.proxy, "DPX-0/Packing"), "-Undefined-");
}
