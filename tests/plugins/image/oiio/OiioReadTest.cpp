// Reading single images through OpenImageIO: registration, sample types as
// the buffer holds them, orientation, metadata and ICC profile, refusals.
#include "OiioFixtures.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <cstring>

using OiioTest::OiioPlugin;
using ZolFB::FrameBuffer;

namespace {

// A 5x4 picture with three channels, blended between its corner colours. Some corners are
// negative, so signed and floating-point files hold samples that an unsigned buffer cannot
// represent.
const char* gradient = "--pattern fill:topleft=0.1,0.9,-0.5:topright=0.9,0.2,0.5:"
                       "bottomleft=-0.3,0.4,1:bottomright=0.6,0.6,0.2 5x4 3";

// Size of the pixels when rows are packed without padding, for instance 5 * 4 * 3 * 2 = 120 for
// the gradient in USHORT. The memcmp calls rely on this layout.
size_t bytesOf(const FrameBuffer& fb)
{
    return size_t(fb.width()) * size_t(fb.height()) * size_t(fb.numChannels()) * fb.bytesPerChannel();
}

} // namespace

TEST(OiioPlugin, RegistersItsTypesAndVersion)
{
    OiioPlugin p;
    EXPECT_EQ(p.io->identifier(), "IOoiio");
    EXPECT_EQ(p.io->sortKey(), "n");
    EXPECT_EQ(p.io->about(), "OpenImageIO: 2.4.7");
    const auto& types = p.io->fileTypes();
    // The table is indexed up to 31 below, so a different size has to end the test here. The
    // positions matter as well, since entries are checked by index.
    ASSERT_EQ(types.size(), 32u);
    EXPECT_EQ(types[0].extension, "psd");
    EXPECT_EQ(types[0].capabilities, 4u);
    EXPECT_EQ(types[16].extension, "cineon");
    EXPECT_EQ(types[16].capabilities, 8u);
    EXPECT_EQ(types[28].description, "Portable Network Grapics");
    EXPECT_EQ(types[31].extension, "jp2");
    for (const auto& t : types) EXPECT_TRUE(t.codecs.empty()) << t.extension;
}

TEST(OiioRead, SampleTypesAsTheBufferHoldsThem)
{
    // One file sample type and what becomes of it: "described" is what the description reports,
    // "buffer" is what reading yields, and "delivered" is the format in which OpenImageIO is asked
    // for the reference pixels. "delivered" has to match "buffer" in size and kind for the byte
    // comparison to work.
    struct Case
    {
        const char* fileType;  // as oiiotool -d and iinfo name it
        const char* iinfoName;
        FrameBuffer::DataType described;
        FrameBuffer::DataType buffer;
        OIIO::TypeDesc delivered;
    };
    // Signed integers are reported and read as the unsigned type of the same width. Double is the
    // one row where description and buffer differ: it is described as DOUBLE but read as FLOAT.
    const Case cases[] = {
        {"uint16", "uint16", FrameBuffer::USHORT, FrameBuffer::USHORT, OIIO::TypeDesc::UINT16},
        {"double", "double", FrameBuffer::DOUBLE, FrameBuffer::FLOAT, OIIO::TypeDesc::FLOAT},
        {"int32", "int", FrameBuffer::UINT, FrameBuffer::UINT, OIIO::TypeDesc::UINT32},
        {"int16", "int16", FrameBuffer::USHORT, FrameBuffer::USHORT, OIIO::TypeDesc::UINT16},
        {"int8", "int8", FrameBuffer::UCHAR, FrameBuffer::UCHAR, OIIO::TypeDesc::UINT8},
        {"uint8", "uint8", FrameBuffer::UCHAR, FrameBuffer::UCHAR, OIIO::TypeDesc::UINT8},
    };
    OiioPlugin p;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileType);
        const std::string path =
            p.oiiotool(std::string(gradient) + " -d " + c.fileType, std::string(c.fileType) + ".tif");
        // Confirms that oiiotool really wrote the wanted type, since otherwise a row could pass on
        // the wrong kind of file. The leading comma and space keep "int8" from matching inside
        // "uint8".
        EXPECT_NE(OiioTest::iinfo(path).find(std::string(", ") + c.iinfoName + " tiff"), std::string::npos);

        const ZolFB::FBInfo info = p.info(path);
        EXPECT_EQ(info.width, 5);
        EXPECT_EQ(info.height, 4);
        EXPECT_EQ(info.dataType, c.described);
        ASSERT_EQ(info.channelInfos.size(), 3u);
        EXPECT_EQ(info.channelInfos[2].name, "B");
        EXPECT_EQ(info.channelInfos[2].type, c.described);

        const auto fb = p.read(path);
        ASSERT_EQ(fb->dataType(), c.buffer);
        ASSERT_EQ(fb->numChannels(), 3);
        // OpenImageIO does the same conversion on its own, so the comparison covers rounding and
        // negative samples too. The double row compares 5 * 4 * 3 * 4 = 240 bytes of float. The
        // size is asserted first because memcmp would otherwise run past the shorter block.
        const std::vector<uint8_t> expected = OiioTest::oiioPixels(path, c.delivered);
        ASSERT_EQ(expected.size(), bytesOf(*fb));
        EXPECT_EQ(std::memcmp(fb->pixels(), expected.data(), expected.size()), 0);
        EXPECT_EQ(fb->attributeValue<std::string>("Reader"), "OpenImageIO");
        EXPECT_EQ(fb->attributeValue<std::string>("AlphaType"), "Premultiplied");
        // A file with a single image offers nothing to choose from, so the lists of views and
        // layers stay empty.
        EXPECT_TRUE(info.views.empty());
        EXPECT_TRUE(info.layers.empty());
        EXPECT_TRUE(info.viewNames.empty());
    }
}

TEST(OiioRead, OrientationFromTheExifCode)
{
    // Pairs an oiiotool option with the orientation expected from it. The empty option leaves the
    // orientation unset, which has to come out as TOPLEFT.
    const std::pair<const char*, FrameBuffer::Orientation> cases[] = {
        {"--orientation 6", FrameBuffer::TOPRIGHT},
        {"--orientation 8", FrameBuffer::NATURAL},
        {"--orientation 3", FrameBuffer::BOTTOMRIGHT},
        {"", FrameBuffer::TOPLEFT},
    };
    OiioPlugin p;
    int n = 0;
    for (const auto& [option, orientation] : cases)
    {
        SCOPED_TRACE(option);
        // The counter gives every case a file of its own, o0.tif to o3.tif.
        const std::string path =
            p.oiiotool(std::string("--pattern constant:color=0.5 4x2 3 ") + option, "o" + std::to_string(n++) + ".tif");
        // Description and reading must agree, as a caller may rely on either one.
        EXPECT_EQ(p.info(path).orientation, orientation);
        EXPECT_EQ(p.read(path)->orientation(), orientation);
    }
}

TEST(OiioRead, IccProfileComesBackWhole)
{
    OiioPlugin p;
    const std::string profile = "/usr/share/color/icc/colord/sRGB.icc";
    const std::string path = p.oiiotool("--pattern constant:color=0.5 4x2 3 -d uint8", "icc.tif");
    // exiftool embeds the profile byte for byte, which makes the profile file itself the
    // reference. The test needs exiftool and the installed sRGB profile; without them it stops
    // here.
    ASSERT_EQ(ZolTest::run("exiftool -q -overwrite_original '-icc_profile<=" + profile + "' '" + path + "'"), 0);

    const auto fb = p.read(path);
    const std::vector<uint8_t> expected = ZolTest::readFileBytes(profile);
    // Without this check, a profile that could not be loaded might match a result that is equally
    // empty.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(fb->attributeValue<std::vector<unsigned char>>(ZolFB::ColorSpace::ICCProfileData()), expected);
    EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::ICCProfile());
    EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::ICCProfile());
    // OpenImageIO also decodes the profile into separate "ICCProfile:" entries, and these pass
    // through as ordinary attributes. The raw bytes move to the colour space attribute and must
    // not appear a second time under "ICCProfile".
    EXPECT_EQ(fb->attributeValue<std::string>("ICCProfile:color_space"), "RGB");
    EXPECT_EQ(fb->attributeValue<std::string>("ICCProfile:profile_description"), "sRGB");
    EXPECT_FALSE(fb->hasAttribute("ICCProfile"));

    // The description carries the same profile in its proxy buffer, so it is available without
    // reading pixels.
    const ZolFB::FBInfo info = p.info(path);
    EXPECT_EQ(info.proxy.attributeValue<std::vector<unsigned char>>(ZolFB::ColorSpace::ICCProfileData()), expected);
    EXPECT_EQ(info.proxy.attributeValue<std::string>("ICCProfile:profile_description"), "sRGB");
}

TEST(OiioRead, UnreadableFilesRaiseTheOpenMessage)
{
    OiioPlugin p;
    const std::string cut = p.oiiotool(std::string(gradient) + " --resize 64x64 -d uint8", "cut.tga");
    std::vector<uint8_t> bytes = ZolTest::readFileBytes(cut);
    // Dropping the last third leaves the header intact and takes away pixel data, so the file
    // opens but cannot be read to its end.
    bytes.resize(bytes.size() * 2 / 3);
    ZolTest::writeFileBytes(cut, bytes);
    // The next files fail for different reasons: wrong content under a known extension, an
    // extension nobody registers, and a path where no file was ever created.
    const std::string text = p.file("text.tif", "not an image at all\n");
    const std::string unknown = p.file("notes.xyz123", "plain words\n");
    const std::string missing = p.dir.file("missing.tga");
    // Registered, but this build of OpenImageIO has no reader for the type.
    const std::string texture = p.file("face.ptex", "Ptex texture?\n");

    for (const std::string& path : {cut, text, unknown, missing, texture})
    {
        SCOPED_TRACE(path);
        const std::string prefix = "OIIO: Unable to open file \"" + path + "\" for reading. ";
        const std::string readMessage = ZolTest::messageOf<ZolFB::IOException>([&] { p.read(path); });
        // rfind with position 0 tests for a prefix. What follows the prefix is left open, because
        // the detail differs from one failure to the next.
        EXPECT_EQ(readMessage.rfind(prefix, 0), 0u) << readMessage;
        ZolFB::FBInfo info;
        const std::string infoMessage = ZolTest::messageOf<ZolFB::IOException>([&] { p.io->getImageInfo(path, info); });
        if (path == cut) continue; // the header of a cut file is whole: only its pixels fail
        EXPECT_EQ(infoMessage.rfind(prefix, 0), 0u) << infoMessage;
        // A failed description must not leave attributes behind in the caller's structure.
        EXPECT_TRUE(info.proxy.attributes().empty());
    }
}
