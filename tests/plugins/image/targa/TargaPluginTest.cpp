// The Targa plug-in as the host sees it: identity, registered types, options.
#include "TargaHarness.h"

#include <ZolTest/CapturedOutput.h>

#include <ZolFB/StreamingFrameBufferIO.h>

using namespace ZolFB;

TEST(TargaPlugin, RegistersItsTypesWithBothCodecs)
{
    const TargaHarness tga;
    EXPECT_EQ(tga.io->identifier(), "IOtarga");
    EXPECT_EQ(tga.io->sortKey(), "m7");
    EXPECT_EQ(tga.io->about(), "TARGA (Plimb)");
    ASSERT_EQ(tga.io->fileTypes().size(), 3u);
    for (const char* extension : {"targa", "tga", "tpic"})
    {
        const FrameBufferIO::FileType* type = tga.io->findType(extension, FrameBufferIO::ImageRead);
        ASSERT_NE(type, nullptr) << extension;
        EXPECT_EQ(type->description, "TARGA Image");
        EXPECT_EQ(type->capabilities, 66060u);
        const FrameBufferIO::StringPairVector codecs{{"RLE", "Run Length Encoding"}, {"RAW", "Raw (no compression)"}};
        EXPECT_EQ(type->codecs, codecs);
    }
}

TEST(TargaPlugin, TakesItsIOOptionsAndKeepsDefaultsOnABadValue)
{
    {
        const TargaHarness tga("--ioMethod 2 --ioSize 4096 --ioMaxAsync 3");
        EXPECT_EQ(tga.io->getIntAttribute("ioMethod"), 2);
        EXPECT_EQ(tga.io->getIntAttribute("ioSize"), 4096);
        EXPECT_EQ(tga.io->getIntAttribute("ioMaxAsync"), 3);
    }
    ZolTest::CapturedOutput out;
    const TargaHarness tga("--ioSize lots");
    const std::string text = out.text();
    EXPECT_NE(text.find("ERROR: IOTARGA_ARGS: "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: IOTARGA_ARGS = \"--ioSize lots\""), std::string::npos) << text;
    EXPECT_EQ(tga.io->getIntAttribute("ioMethod"), 0);
    EXPECT_EQ(tga.io->getIntAttribute("ioSize"), 61440);
    EXPECT_EQ(tga.io->getIntAttribute("ioMaxAsync"), 16);
}
