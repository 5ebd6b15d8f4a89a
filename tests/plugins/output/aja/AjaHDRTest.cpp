// HDMI HDR metadata from the option's text to the board.
#include "AjaBoards.h"

#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

using namespace AjaTest;

namespace {

// The values run x then y for red, green, blue and white point, then minimum and maximum mastering
// luminance, maximum content light, maximum frame average light, transfer function and descriptor
// ID. The two 1000s would hide a swap of their fields; the cases in FieldsAreReadAsCNumbers tell
// those two apart.
const std::string example = "0.708,0.292,0.170,0.797,0.131,0.046,0.3127,0.3290,0.0001,1000,1000,400,2,0";

// Opens a device on an HDR-capable board (or not) with the metadata text.
struct HdrOpen
{
    // The module is loaded before the capture starts, so printed holds what open alone wrote.
    HdrOpen(const std::string& text, bool hdrOut = true) : aja({hdrBoard(hdrOut)}, 0)
    {
        ZolTest::CapturedOutput output;
        aja.device()->open({"--hdmi-hdr-metadata=" + text});
        printed = output.text();
    }
    // Static, so that FailedSendLeavesHdrOff can take the same board and script a failure into it
    // before loading.
    static NTV2Script::Board hdrBoard(bool hdrOut)
    {
        NTV2Script::Board b = board("Kona HDR", 9);
        b.features.hdrOut = hdrOut;
        return b;
    }
    const HDRFloatValues& sent() const { return NTV2Script::board(0).hdr; }

    LoadedAja aja;
    std::string printed;
};

} // namespace

TEST(AjaHDR, FourteenValuesFillTheRecord)
{
    const HdrOpen open(example);
    const HDRFloatValues& v = open.sent();
    EXPECT_FLOAT_EQ(v.redPrimaryX, 0.708f);
    EXPECT_FLOAT_EQ(v.redPrimaryY, 0.292f);
    EXPECT_FLOAT_EQ(v.greenPrimaryX, 0.170f);
    EXPECT_FLOAT_EQ(v.greenPrimaryY, 0.797f);
    EXPECT_FLOAT_EQ(v.bluePrimaryX, 0.131f);
    EXPECT_FLOAT_EQ(v.bluePrimaryY, 0.046f);
    EXPECT_FLOAT_EQ(v.whitePointX, 0.3127f);
    EXPECT_FLOAT_EQ(v.whitePointY, 0.3290f);
    EXPECT_FLOAT_EQ(v.minMasteringLuminance, 0.0001f);
    EXPECT_EQ(v.maxMasteringLuminance, 1000);
    EXPECT_EQ(v.maxContentLightLevel, 1000);
    EXPECT_EQ(v.maxFrameAverageLightLevel, 400);
    EXPECT_EQ(v.electroOpticalTransferFunction, 2);
    EXPECT_EQ(v.staticMetadataDescriptorID, 0);
    EXPECT_TRUE(NTV2Script::board(0).hdrEnabled);
}

TEST(AjaHDR, FieldsAreReadAsCNumbers)
{
    struct Case
    {
        std::string text;
        UWord maxML;
        UWord mCLL;
    };
    // The first case overflows a 16-bit field: 70000 - 65536 = 4464. In the second, reading stops
    // at the first character that is not part of a number, so 1000abc gives 1000, and the empty
    // field gives 0. The third has two values too many, which are ignored.
    const std::vector<Case> cases = {
        {"0.7,0.3,0.1,0.8,0.1,0.05,0.31,0.33,0.0001,70000,1000,400,2,0", 4464, 1000},
        {"0.7,0.3,0.1,0.8,0.1,0.05,0.31,0.33,0.0001,1000abc,,400,2,0", 1000, 0},
        {"0.7,0.3,0.1,0.8,0.1,0.05,0.31,0.33,0.0001,1000,500,400,2,0,77,88", 1000, 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const HdrOpen open(c.text);
        EXPECT_EQ(open.sent().maxMasteringLuminance, c.maxML);
        EXPECT_EQ(open.sent().maxContentLightLevel, c.mCLL);
        // The fourteenth value is still 0 here, so the extra 77 and 88 did not shift the fields.
        EXPECT_EQ(open.sent().staticMetadataDescriptorID, 0);
    }
}

TEST(AjaHDR, ShortTextIsRefusedAndNothingSent)
{
    const HdrOpen open("0.7,0.3,0.1");
    EXPECT_NE(open.printed.find("ERROR: "), std::string::npos);
    EXPECT_TRUE(NTV2Script::callsNamed(0, "SetHDRData").empty());
    EXPECT_FALSE(NTV2Script::board(0).hdrEnabled);
}

TEST(AjaHDR, BoardWithoutHdmiHdrIsUntouched)
{
    // The text is the one that FourteenValuesFillTheRecord sends successfully, so the missing
    // calls can come only from hdrOut being false.
    const HdrOpen open(example, false);
    EXPECT_TRUE(NTV2Script::callsNamed(0, "SetHDRData").empty());
    EXPECT_TRUE(NTV2Script::callsNamed(0, "EnableHDMIHDR").empty());
}

TEST(AjaHDR, FailedSendLeavesHdrOff)
{
    NTV2Script::Board b = HdrOpen::hdrBoard(true);
    b.forced["SetHDRData"] = false;
    const LoadedAja aja({b}, 0);
    ZolTest::CapturedOutput output;
    aja.device()->open({"--hdmi-hdr-metadata=" + example});
    // Comparing the whole list shows that HDR was switched off once and never on.
    EXPECT_EQ(NTV2Script::callsNamed(0, "EnableHDMIHDR"), std::vector<std::string>{"EnableHDMIHDR(0)"});
}
