// The reader's decode settings as string attributes.
#include "R3DFixture.h"

#include <ZolFB/ColorSpace.h>

namespace {

TEST_F(R3DFixture, ANewReaderHasTheDefaultSettings)
{
    // No clip is opened in this test: the settings can be read from a reader as soon as it is
    // made.
    load();
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    // The last two colour rows fit the default pixel type, which fixes what gamma and colour space
    // read as, whatever is stored for them.
    const std::pair<const char*, const char*> expected[] = {
        {"VideoDecodeMode", "DECODE_QUARTER_RES_GOOD"},   {"VideoPixelType", "PixelType_HalfFloat_RGB_ACES_Int"},
        {"ImageGammaCurve", "ImageGammaLinear"},          {"ImageColorSpace", "ACES"},
        {"HdrBlendAlgorithm", "HDRx_MAGIC_MOTION"},       {"HdrBias", "0"},
    };
    for (const auto& e : expected) EXPECT_EQ(reader->getStringAttribute(e.first), e.second) << e.first;
}

TEST_F(R3DFixture, SettingsTakeExactNamesAndOtherwiseTheirDefaultRow)
{
    // A 16-bit type is needed here. Under the default half-float ACES type, gamma and colour space
    // would read as ImageGammaLinear and ACES whatever value was set.
    load("--videoPixelType PixelType_16Bit_RGB_Interleaved");
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    struct Case
    {
        const char* name;
        const char* value;
        const char* reads;
    };
    // The rows share one reader and their order matters. An unknown value gives the default row
    // and does not keep the previous value: after ImageGammaREDlogFilm, "Log" reads as
    // ImageGammaLinear. A missing prefix or a different letter case counts as unknown. The pixel
    // type rows come last because "16bit" brings back the half-float ACES type, which would hide
    // the colour values.
    const Case cases[] = {
        {"ImageColorSpace", "ImageColorRec2020", "ImageColorRec2020"},
        {"ImageColorSpace", "REDcolor4", "ImageColorREDcolor4"},
        {"ImageColorSpace", "imagecolorrec709", "ImageColorREDcolor4"},
        {"ImageGammaCurve", "ImageGammaREDlogFilm", "ImageGammaREDlogFilm"},
        {"ImageGammaCurve", "Log", "ImageGammaLinear"},
        {"VideoDecodeMode", "DECODE_ROCKET_CUSTOM_RES", "DECODE_ROCKET_CUSTOM_RES"},
        {"VideoDecodeMode", "FULL", "DECODE_QUARTER_RES_GOOD"},
        {"HdrBlendAlgorithm", "HDRx_SIMPLE_BLEND", "HDRx_SIMPLE_BLEND"},
        {"HdrBlendAlgorithm", "simple", "HDRx_MAGIC_MOTION"},
        {"HdrBias", "0.25", "0.25"},
        {"HdrBias", "", "0"},
        {"HdrBias", "abc", "0"},
        {"VideoPixelType", "PixelType_8Bit_BGR_Interleaved", "PixelType_8Bit_BGR_Interleaved"},
        {"VideoPixelType", "16bit", "PixelType_HalfFloat_RGB_ACES_Int"},
    };
    for (const Case& c : cases)
    {
        reader->setStringAttribute(c.name, c.value);
        // The value is read back under the same name, so the check covers both the parsing and the
        // name given out for the stored row.
        EXPECT_EQ(reader->getStringAttribute(c.name), c.reads) << c.name << " " << c.value;
    }
}

TEST_F(R3DFixture, HalfFloatTypesReadAsLinearAndAcesAsItsOwnColourSpace)
{
    load();
    auto reader = open(clip("a.r3d", "--width 16 --height 16 --frames 1"));
    // Both values are stored although the current pixel type hides them; the steps below uncover
    // them one at a time without setting them again.
    reader->setStringAttribute("ImageGammaCurve", "ImageGammaREDlog");
    reader->setStringAttribute("ImageColorSpace", "ImageColorRec709");
    EXPECT_EQ(reader->getStringAttribute("ImageGammaCurve"), "ImageGammaLinear");
    EXPECT_EQ(reader->getStringAttribute("ImageColorSpace"), "ACES");
    // This half-float type is not the ACES one: it still reads as linear gamma, but the stored
    // Rec709 colour space shows again.
    reader->setStringAttribute("VideoPixelType", "PixelType_HalfFloat_RGB_Interleaved");
    EXPECT_EQ(reader->getStringAttribute("ImageGammaCurve"), "ImageGammaLinear");
    EXPECT_EQ(reader->getStringAttribute("ImageColorSpace"), "ImageColorRec709");
    auto fb = frame(*reader, 1);
    // The picture is labelled from the stored gamma, so it says RedLog while the attribute reads
    // ImageGammaLinear.
    EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::RedLog());
    EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::Rec709());
    // An integer type hides neither setting, so the gamma stored at the start comes back.
    reader->setStringAttribute("VideoPixelType", "PixelType_16Bit_RGB_Interleaved");
    EXPECT_EQ(reader->getStringAttribute("ImageGammaCurve"), "ImageGammaREDlog");
}

TEST_F(R3DFixture, ColourSpacesGiveTheirNamesAndPrimaries)
{
    // The 16-bit type lets each colour space below take effect; the default type would read as
    // ACES for all of them.
    load("--videoPixelType PixelType_16Bit_RGB_Interleaved");
    auto reader = open(clip("a.r3d", "--width 16 --height 16 --frames 1"));
    struct Case
    {
        const char* colorSpace;
        const char* name; // empty: none set
        float redX;       // 0: no primaries
    };
    // Name and primaries are independent: ImageColorREDWideGamutRGB has a name but no primaries,
    // and ImageColorCameraRGB has neither. The x of the red primary is enough to tell whether
    // primaries were set and, for DRAGONcolor2, that they are its own.
    const Case cases[] = {
        {"ImageColorCameraRGB", "", 0.0f},
        {"ImageColorREDspace", "RedSpace", 0.64f},
        {"ImageColorDRAGONcolor2", "DragonColor2", 0.7530445f},
        {"ImageColorREDWideGamutRGB", "RedWideGamut", 0.0f},
        {"ImageColorAdobe1998", "AdobeRGB", 0.64f},
    };
    for (const Case& c : cases)
    {
        reader->setStringAttribute("ImageColorSpace", c.colorSpace);
        ZolFB::FrameBuffer fb; // a fresh buffer each time: attributes of another space must not mislead
        // The vector points to a buffer on the stack, so nothing may delete its element; the
        // reader fills the buffer in place.
        ZolMovie::Movie::FrameBufferVector buffers{&fb};
        reader->imagesAtFrame(ZolMovie::Movie::ReadRequest(), buffers);
        // Presence is tested before each value is fetched, so a missing name compares as "" and
        // missing primaries as 0.
        EXPECT_EQ(fb.hasPrimaryColorSpace() ? fb.primaryColorSpace() : "", c.name) << c.colorSpace;
        EXPECT_FLOAT_EQ(fb.hasPrimaries() ? fb.attributeValue<ZolMath::Vec2<float>>(ZolFB::ColorSpace::RedPrimary()).x
                                          : 0.0f,
                        c.redX)
            << c.colorSpace;
    }
}

TEST_F(R3DFixture, UnknownStringAttributesAreReportedAndIgnored)
{
    load();
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    // Capturing starts after the load and the creation of the reader, so the text holds just what
    // the next call prints.
    ZolTest::CapturedOutput out;
    reader->setStringAttribute("Exposure", "1");
    EXPECT_EQ(out.text(), "MovieR3D: unknown string attribute Exposure\n");
    // Reading an unknown name gives an empty string and does not throw.
    EXPECT_EQ(reader->getStringAttribute("Exposure"), "");
}

} // namespace
