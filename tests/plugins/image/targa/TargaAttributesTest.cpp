// Header, footer and extension-area attributes of both readers.
#include "TargaHarness.h"

#include <ZolTest/AttributeText.h>

#include <map>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::noAttribute;

namespace {

const char* const extensionNames[] = {"TARGA/AuthorName", "TARGA/AuthorComments", "TARGA/DateTimeStamp",
                                      "TARGA/JobID",      "TARGA/JobTime",        "TARGA/SoftwareID",
                                      "TARGA/SoftwareVersion", "TARGA/KeyColor",  "TARGA/Gamma",
                                      "TARGA/AttributeType"};

using Texts = std::map<std::string, std::string>;

Texts extensionTexts(const FrameBuffer& fb)
{
    Texts texts;
    for (const char* name : extensionNames) texts[name] = attributeText(fb, name);
    return texts;
}

// Both readers give `fb`'s attributes alike.
void expectAlike(const TargaHarness& tga, const std::string& path, const Texts& expected)
{
    const auto fb = tga.read(path);
    const FBInfo info = tga.info(path);
    EXPECT_EQ(extensionTexts(*fb), expected);
    EXPECT_EQ(extensionTexts(info.proxy), expected);
}

} // namespace

TEST(TargaAttributes, HeaderAndSignatureWithoutAFooter)
{
    const TargaHarness tga;
    const auto fb = tga.read(tga.make("plain.tga", "type=10 width=1 height=1 depth=32 pixels=8001020304"));
    EXPECT_EQ(attributeText(*fb, "TARGA/ImageType"), "RLE True-color");
    EXPECT_EQ(attributeText(*fb, "TARGA/PixelDepth"), "32");
    EXPECT_EQ(attributeText(*fb, "TARGA/Signature"), "N/A");
    EXPECT_EQ(attributeText(*fb, "TARGA/ImageIdentifier"), noAttribute);
    const FBInfo info = tga.info(tga.dir.file("plain.tga"));
    EXPECT_EQ(attributeText(info.proxy, "TARGA/Signature"), "N/A");
    EXPECT_EQ(attributeText(info.proxy, "TARGA/ImageType"), "RLE True-color");
    EXPECT_EQ(attributeText(info.proxy, "TARGA/ImageIdentifier"), noAttribute);
}

TEST(TargaAttributes, EveryExtensionAreaField)
{
    const TargaHarness tga;
    const std::string path = tga.make(
        "ext.tga", "width=1 height=1 pixels=010203 footer=1 ext=1 author=Ann comments=First_line month=3 day=5 "
                   "year=2024 hour=7 minute=8 second=9 job=J-17 jobh=1 jobm=2 jobs=3 software=Painter "
                   "version=250 letter=b key=1,2,3,255 gnum=22 gden=10 attr=4");
    const Texts expected{{"TARGA/AuthorName", "Ann"},
                         {"TARGA/AuthorComments", "First_line"},
                         {"TARGA/DateTimeStamp", "2024.03.05 07:08:09"},
                         {"TARGA/JobID", "J-17"},
                         {"TARGA/JobTime", "01:02:03"},
                         {"TARGA/SoftwareID", "Painter"},
                         {"TARGA/SoftwareVersion", "2.5b"},
                         {"TARGA/KeyColor", "1, 2, 3, 255"},
                         {"TARGA/Gamma", "2.2"},
                         {"TARGA/AttributeType", "Premulted"}};
    expectAlike(tga, path, expected);
    EXPECT_EQ(attributeText(*tga.read(path), "TARGA/Signature"), "TRUEVISION-XFILE.");
    EXPECT_EQ(attributeText(tga.info(path).proxy, "TARGA/Signature"), "TRUEVISION-XFILE.");
}

TEST(TargaAttributes, ZeroFieldsAndUnknownAttributeTypes)
{
    const TargaHarness tga;
    const char* const types[] = {"No Alpha", "Undefined Ignored", "Undefinied Not Ignored", "Unpremulted"};
    for (int a = 0; a < 6; ++a)
    {
        // Year 0, job time 0:0:0, version without letter, gamma denominator 0.
        const std::string attr = a < 4 ? std::to_string(a) : a == 4 ? "5" : "-56"; // -56 is the byte 200
        const std::string keys = "width=1 height=1 pixels=010203 footer=1 ext=1 month=3 day=5 version=250 gnum=1 attr=" + attr;
        const Texts expected{{"TARGA/AuthorName", ""},     {"TARGA/AuthorComments", ""},
                             {"TARGA/DateTimeStamp", noAttribute}, {"TARGA/JobID", ""},
                             {"TARGA/JobTime", noAttribute},       {"TARGA/SoftwareID", ""},
                             {"TARGA/SoftwareVersion", noAttribute}, {"TARGA/KeyColor", "0, 0, 0, 0"},
                             {"TARGA/Gamma", noAttribute},
                             {"TARGA/AttributeType", a < 4 ? types[a] : "Unknown"}};
        SCOPED_TRACE(keys);
        expectAlike(tga, tga.make("zero.tga", keys), expected);
    }
}

TEST(TargaAttributes, AnAreaOfAnotherSizeOrAMismatchedSignatureIsIgnored)
{
    const TargaHarness tga;
    for (const char* keys : {"width=1 height=1 pixels=010203 footer=1 ext=1 extsize=494 author=Ann",
                             "width=1 height=1 pixels=010203 footer=1 ext=1 author=Ann signature=TRUEVISION-XFILE,",
                             "width=1 height=1 pixels=010203 footer=1 ext=1 author=Ann extoffset=100000"})
    {
        SCOPED_TRACE(keys);
        const std::string path = tga.make("odd.tga", keys);
        EXPECT_EQ(attributeText(*tga.read(path), "TARGA/AuthorName"), noAttribute);
        EXPECT_EQ(attributeText(tga.info(path).proxy, "TARGA/AuthorName"), noAttribute);
    }
}
