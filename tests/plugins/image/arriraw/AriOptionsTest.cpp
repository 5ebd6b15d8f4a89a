// IOARI_ARGS and the plug-in's attribute setters.
#include "AriFixture.h"

#include <ZolTest/MessageOf.h>

namespace {

TEST_F(AriFixture, DefaultSettings)
{
    load();
    EXPECT_EQ(io().getStringAttribute("debayer"), "ADA_5_SW");
    EXPECT_EQ(io().getStringAttribute("colorspace"), "LogC_WideGamut");
    EXPECT_EQ(io().getStringAttribute("downScaleMode"), ""); // automatic: no name
    EXPECT_EQ(io().getDoubleAttribute("anamorphFactor"), 0.0);
    // This means "not set" and never reaches the decoder in a default read, whose log shows
    // sharpness=100. In the same way an iso of 0 is logged as 800 and an anamorphFactor of 0 as 1.
    EXPECT_EQ(io().getIntAttribute("sharpness"), -999);
    EXPECT_EQ(io().getIntAttribute("proxyFactor"), 0);
    EXPECT_EQ(io().getIntAttribute("iso"), 0);
    EXPECT_EQ(io().getIntAttribute("enableColorimetricMode"), 0);
    EXPECT_EQ(io().getIntAttribute("ioSize"), 61440);
}

TEST_F(AriFixture, StringSettingsTakeEveryNameOfARowAndIgnoreOthers)
{
    load();
    struct Case
    {
        const char* name;
        const char* value;
        const char* reads;
    };
    // The rows run in order on one object, and a refused name leaves the setting as it was:
    // "nonsense" still reads ADA_3_SW from the row above. Moving a row can therefore change what
    // the next one must expect. An accepted alias reads back under the main name of its row, as
    // CAMERA does as ADA_1_HW.
    const Case cases[] = {
        {"debayer", "CAMERA", "ADA_1_HW"},
        {"debayer", "ADA_3", "ADA_3_SW"},
        {"debayer", "nonsense", "ADA_3_SW"},
        {"debayer", "fast", "fast"},
        {"colorspace", "CameraNative", "LogC_CameraNative"},
        {"colorspace", "SceneLinear_CameraNative", "SceneLinear_CameraNative"},
        {"colorspace", "Linear", "SceneLinear_CameraNative"},
        {"downScaleMode", "HD_FROM_2880PX", "HD_FROM_2880PX"},
        {"downScaleMode", "FOUR_K_DCI_1_78_FROM_3414PX", "HD_FROM_2880PX"},
        {"downScaleMode", "ZZFOUR_K_DCI_1_78_FROM_3414PX", "FOUR_K_DCI_1_78_FROM_3414PX"},
        {"downScaleMode", "FOUR_K_FROM_3200PX", "FOUR_K_FROM_3200PX"},
    };
    for (const Case& c : cases)
    {
        io().setStringAttribute(c.name, c.value);
        EXPECT_EQ(io().getStringAttribute(c.name), c.reads) << c.name << " " << c.value;
    }
}

TEST_F(AriFixture, Mode82IsSetOnlyUnderItsPrefixedName)
{
    load("--downScaleMode ZZFOUR_K_DCI_1_78_FROM_3414PX");
    const auto fb = read(frame("a.ari", "--active 3414 2000 --full 3414 2000"));
    // The space after the number keeps a longer one, such as 820, from matching.
    EXPECT_NE(calls().find("downscale=82 "), std::string::npos) << calls();
    EXPECT_EQ(fb->width(), 4096);
    // The height follows the width's scale and is cut to a whole number: 2000 x 4096 / 3414 =
    // 2399.5.
    EXPECT_EQ(fb->height(), 2399);
}

TEST_F(AriFixture, IntegerSettingsAndTheirLimits)
{
    load();
    // Values are limited to 0 to 3. The 2 comes last on purpose, because the read below decodes
    // with whatever is left in the setting.
    const std::pair<int, int> proxies[] = {{7, 3}, {-2, 0}, {2, 2}};
    for (const auto& p : proxies)
    {
        io().setIntAttribute("proxyFactor", p.first);
        EXPECT_EQ(io().getIntAttribute("proxyFactor"), p.second) << p.first;
    }
    // Any non-zero value would do; the setting keeps just 0 or 1.
    io().setIntAttribute("enableColorimetricMode", 5);
    EXPECT_EQ(io().getIntAttribute("enableColorimetricMode"), 1);
    io().setIntAttribute("iso", 1600);
    io().setIntAttribute("sharpness", 150);
    const auto fb = read(frame("a.ari", "--active 64 16"));
    // The proxy factor halves both sides once per step, so factor 2 makes 16 x 4 of 64 x 16.
    EXPECT_NE(calls().find("sharpness=150 proxy=1 proxyFactor=2 iso=1600\ndecode ushort 16 x 4"), std::string::npos)
        << calls();
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/ISO"), "1600");
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/Sharpness"), "150");
}

TEST_F(AriFixture, AnAnamorphicFactorGoesToTheSdkAndSquareShownPixels)
{
    load("--anamorphFactor 2.0");
    EXPECT_EQ(io().getDoubleAttribute("anamorphFactor"), 2.0);
    const auto fb = read(frame("a.ari", "--set 196:f:1.3"));
    EXPECT_NE(calls().find("anamorph=2 "), std::string::npos) << calls();
    // The decoder has already stretched the picture by the option's factor, so the header's 1.3
    // must not be applied again as a pixel aspect.
    EXPECT_EQ(fb->pixelAspectRatio(), 1.0f);
}

TEST_F(AriFixture, OptionsReachTheDecoder)
{
    load("--debayer ADA_3_HW --iso 400 --threads 3 --proxyfactor 1");
    const auto fb = read(frame("a.ari", "--active 64 16"));
    EXPECT_NE(calls().find("setNumCpus 3\n"), std::string::npos) << calls();
    // Proxy factor 1 halves 64 x 16 to 32 x 8. The option is spelled --proxyfactor, while the
    // attribute is proxyFactor.
    EXPECT_NE(calls().find("setup debayer=2 colorSpace=5 downscale=0 anamorph=1 sharpness=100 proxy=1 proxyFactor=1 "
                           "iso=400\ndecode ushort 32 x 8"),
              std::string::npos)
        << calls();
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/NumCPUs"), "3");
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/DebayerMode"), "ADA-3 HW");
}

TEST_F(AriFixture, BadOptionsArePrintedAndTheDefaultsStand)
{
    // Has to exist before load(), because the options are parsed while the plug-in is created.
    ZolTest::CapturedOutput out;
    load("--iso 400 --exposure 2");
    EXPECT_EQ(out.text(), "ERROR: IOARI_ARGS: unrecognised option '--exposure'\n"
                          "ERROR: IOARI_ARGS = \"--iso 400 --exposure 2\"\n");
    // One bad option discards the whole line, including the valid --iso 400 before it.
    EXPECT_EQ(io().getIntAttribute("iso"), 0);
}

TEST_F(AriFixture, DeprecatedOptionsWarnAndStillApply)
{
    ZolTest::CapturedOutput err(ZolTest::CapturedOutput::StandardError);
    load("--downfactor 2 --downsqueeze 1.5 --downcrispness 40");
    // The squeeze and the crispness are carried over to anamorphFactor and sharpness, each with
    // its warning. The factor has no replacement, so it gives no warning and keeps its own
    // attribute.
    EXPECT_EQ(err.text(),
              "DEPRECATION WARNING fmt_arriraw: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'.\n"
              "DEPRECATION WARNING fmt_arriraw: Use option 'sharpness' instead of 'downsamplingCrispness'.\n");
    EXPECT_EQ(io().getDoubleAttribute("anamorphFactor"), 1.5);
    EXPECT_EQ(io().getIntAttribute("sharpness"), 40);
    EXPECT_EQ(io().getDoubleAttribute("downsamplingFactor"), 2.0);
}

TEST_F(AriFixture, DeprecatedOptionsNeedAllThree)
{
    ZolTest::CapturedOutput err(ZolTest::CapturedOutput::StandardError);
    // Without --downfactor the other two old options are neither applied nor warned about.
    load("--downsqueeze 1.5 --downcrispness 40");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(io().getDoubleAttribute("anamorphFactor"), 0.0);
}

} // namespace
