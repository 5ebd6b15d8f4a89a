// HDMI HDR metadata: the option's text read field by field, its dump, and
// the values written into a frame's metadata extensions.
#include "StandInFrames.h"

#include <HDRMetadata.h>
#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using BmdOutput::HDRMetadata;
using Strings = std::vector<std::string>;

const char* const rec2020 = "0.708,0.292,0.170,0.797,0.131,0.046,0.3127,0.3290,0.0001,1000,1000,400,2";

// Puts the twelve real fields in the order the text lists them, so one vector comparison covers
// them all. The transfer function is an integer and is compared separately.
std::vector<double> reals(const HDRMetadata& m)
{
    return {m.redPrimaryX,   m.redPrimaryY,           m.greenPrimaryX,         m.greenPrimaryY,
            m.bluePrimaryX,  m.bluePrimaryY,          m.whitePointX,           m.whitePointY,
            m.minMasteringLuminance, m.maxMasteringLuminance, m.maxContentLightLevel, m.maxFrameAverageLightLevel};
}

// Every field -1, so that what a parse leaves alone shows.
HDRMetadata unset()
{
    // None of the parsing cases contains the value -1, so a -1 found after a parse can only mean
    // that the field was not written.
    HDRMetadata m;
    m.redPrimaryX = m.redPrimaryY = m.greenPrimaryX = m.greenPrimaryY = m.bluePrimaryX = m.bluePrimaryY = -1;
    m.whitePointX = m.whitePointY = m.minMasteringLuminance = m.maxMasteringLuminance = -1;
    m.maxContentLightLevel = m.maxFrameAverageLightLevel = -1;
    m.electroOpticalTransferFunction = -1;
    return m;
}

// A field is stored once the comma after it is found, and only the thirteenth needs none. With
// "0.5,0.25" the 0.5 is stored, the 0.25 has no comma, and the parse returns false with the other
// eleven fields untouched.
TEST(BmdHDRMetadata, ParsesFieldByFieldKeepingWhatCameBeforeAFailure)
{
    struct Case
    {
        const char* text;
        bool parsed;
        std::vector<double> reals;
        int64_t eotf;
    };
    // Text beyond the thirteenth value is ignored, so fourteen numbers still parse and the 14 is
    // dropped. Twelve bare commas make thirteen empty fields, each read as 0 and accepted, while
    // the empty string has no comma at all and fails before it stores anything.
    const Case cases[] = {
        {rec2020, true, {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290, 0.0001, 1000, 1000, 400}, 2},
        // Eleven commas: the twelfth value has no comma after it and is not read, nor is eotf.
        {"1,2,3,4,5,6,7,8,9,10,11,12", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1}, -1},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13},
        // Numeric prefixes, leading blanks skipped, anything else 0.
        {"abc,,1000cd/m2, 0.5,-2,1e3,x1,.25,0,0,0,0, 7 and more", true, {0, 0, 1000, 0.5, -2, 1000, 0, .25, 0, 0, 0, 0}, 7},
        {"", false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1},
        {"0.5,0.25", false, {0.5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1},
        {",,,,,,,,,,,,", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        // Out of range: the largest values, not undefined behaviour.
        {"1e999,0,0,0,0,0,0,0,0,0,0,0,99999999999999999999", true, {HUGE_VAL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, LLONG_MAX},
    };
    for (const Case& c : cases)
    {
        // A fresh struct for each case, or values left by the case before would hide a field that
        // was not written.
        HDRMetadata metadata = unset();
        EXPECT_EQ(BmdOutput::parseHDRMetadata(c.text, metadata), c.parsed) << c.text;
        // The doubles are compared exactly, so the parse has to give the same double as the
        // literal in the table.
        EXPECT_EQ(reals(metadata), c.reals) << c.text;
        EXPECT_EQ(metadata.electroOpticalTransferFunction, c.eotf) << c.text;
    }
}

// Values start in column 33, set by the longest label: "electroOpticalTransferFunction" has 30
// characters, plus a colon and a space. Trailing zeros of the input are not kept, so 0.170 is
// dumped as 0.17 and 0.3290 as 0.329.
TEST(BmdHDRMetadata, DumpsOneLabelledLinePerValue)
{
    HDRMetadata metadata;
    ASSERT_TRUE(BmdOutput::parseHDRMetadata(rec2020, metadata));
    EXPECT_EQ(BmdOutput::dumpHDRMetadata(metadata), "redPrimaryX:                    0.708\n"
                                                    "redPrimaryY:                    0.292\n"
                                                    "greenPrimaryX:                  0.17\n"
                                                    "greenPrimaryY:                  0.797\n"
                                                    "bluePrimaryX:                   0.131\n"
                                                    "bluePrimaryY:                   0.046\n"
                                                    "whitePointX:                    0.3127\n"
                                                    "whitePointY:                    0.329\n"
                                                    "minMasteringLuminance:          0.0001\n"
                                                    "maxMasteringLuminance:          1000\n"
                                                    "maxContentLightLevel:           1000\n"
                                                    "maxFrameAverageLightLevel:      400\n"
                                                    "electroOpticalTransferFunction: 2\n");
    // Six significant digits.
    metadata.redPrimaryX = 0.31270001;
    // Seven digits do not fit in six, so this one turns to exponent form, 1.23457e+06, while
    // 0.31270001 rounds to 0.312700 and loses its zeros.
    metadata.maxMasteringLuminance = 1234567;
    const std::string dump = BmdOutput::dumpHDRMetadata(metadata);
    // Cutting at the first newline compares the whole line, so extra digits after 0.3127 would
    // fail; a plain search would let them pass.
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "redPrimaryX:                    0.3127");
    EXPECT_NE(dump.find("maxMasteringLuminance:          1.23457e+06\n"), std::string::npos);
}

// Needs a suite name of its own, since GoogleTest does not let TEST and TEST_F share one. It adds
// nothing to the base but inherits its check for objects left alive.
class BmdHDRMetadataOnFrames : public StandInFixture
{
};

// The calls made on the frame's metadata extensions, in order.
Strings metadataCalls()
{
    // Keeps the calls that begin with the interface's name and cuts that name off, so
    // "IDeckLinkVideoFrameMutableMetadataExtensions::SetInt(656f7466,2)" becomes
    // "SetInt(656f7466,2)". Calls on other interfaces are left out.
    Strings calls;
    for (const std::string& call : DeckLinkStandIn::calls())
        if (call.rfind("IDeckLinkVideoFrameMutableMetadataExtensions::", 0) == 0)
            calls.push_back(call.substr(call.find("::") + 2));
    return calls;
}

// Each entry is a key in hexadecimal and the value set. The order is not that of the text: the two
// integers come first, and the maximum mastering luminance (1000) goes before the minimum
// (0.0001). The value of the first entry is the colour space, which the text does not supply.
const Strings rec2020Calls = {
    "SetInt(63737063,842019376)", "SetInt(656f7466,2)",     "SetFloat(68647278,0.708)", "SetFloat(68647279,0.292)",
    "SetFloat(68646778,0.17)",    "SetFloat(68646779,0.797)", "SetFloat(68646278,0.131)", "SetFloat(68646279,0.046)",
    "SetFloat(68647778,0.3127)",  "SetFloat(68647779,0.329)", "SetFloat(68646d6c,1000)",  "SetFloat(686d696c,0.0001)",
    "SetFloat(6d636c6c,1000)",    "SetFloat(66616c6c,400)"};

TEST_F(BmdHDRMetadataOnFrames, WritesRec2020ColourSpaceAndEveryValueIntoTheFrame)
{
    StandInFrames frames;
    IDeckLinkMutableVideoFrame* frame = frames.make();
    HDRMetadata metadata;
    ASSERT_TRUE(BmdOutput::parseHDRMetadata(rec2020, metadata));
    // Drops what was recorded while the frame was made, so the list starts with the write under
    // test.
    DeckLinkStandIn::clearCalls();
    {
        ZolTest::CapturedOutput output;
        BmdOutput::setHDRMetadataOnFrame(metadata, frame, true);
        // Verbose is on, so an empty output shows that success is silent and no value was refused.
        EXPECT_EQ(output.text(), "");
    }
    EXPECT_EQ(metadataCalls(), rec2020Calls);
    // The extensions interface fetched for the writes has to be released again, and the frame must
    // be back to the caller's single reference.
    EXPECT_EQ(DeckLinkStandIn::liveObjects("IDeckLinkVideoFrameMutableMetadataExtensions"), 0);
    EXPECT_EQ(references(frame), 1u);
    frame->Release();
}

TEST_F(BmdHDRMetadataOnFrames, EachRefusedValueIsWarnedAboutWhenVerboseAndTheRestStillSet)
{
    DeckLinkStandIn::BoardScript script;
    // Forced results are keyed by interface and method name. The two setters fail with different
    // codes, so the warnings cannot depend on one particular error.
    script.forcedResults["IDeckLinkVideoFrameMutableMetadataExtensions::SetInt"] = E_INVALIDARG;
    script.forcedResults["IDeckLinkVideoFrameMutableMetadataExtensions::SetFloat"] = E_FAIL;
    StandInFrames frames(script);
    IDeckLinkMutableVideoFrame* frame = frames.make();
    HDRMetadata metadata;
    ASSERT_TRUE(BmdOutput::parseHDRMetadata(rec2020, metadata));
    // The quiet pass must differ in its output only: the same calls are expected both times.
    for (const bool verbose : {true, false})
    {
        DeckLinkStandIn::clearCalls();
        ZolTest::CapturedOutput output;
        BmdOutput::setHDRMetadataOnFrame(metadata, frame, verbose);
        // Fourteen warnings, one for each entry of rec2020Calls and in the same order.
        EXPECT_EQ(output.text(), verbose ? "WARNING: Failed to set colorspace metadata\n"
                                           "WARNING: Failed to set EOTF metadata\n"
                                           "WARNING: Failed to set primaries red X metadata\n"
                                           "WARNING: Failed to set primaries red Y metadata\n"
                                           "WARNING: Failed to set primaries green X metadata\n"
                                           "WARNING: Failed to set primaries green Y metadata\n"
                                           "WARNING: Failed to set primaries blue X metadata\n"
                                           "WARNING: Failed to set primaries blue Y metadata\n"
                                           "WARNING: Failed to set primaries white X metadata\n"
                                           "WARNING: Failed to set primaries white Y metadata\n"
                                           "WARNING: Failed to set max display mastering luminance metadata\n"
                                           "WARNING: Failed to set min display mastering luminance metadata\n"
                                           "WARNING: Failed to set maximum content light level metadata\n"
                                           "WARNING: Failed to set maximum frame average light level metadata\n"
                                         : "");
        // Refused calls are recorded too, so the full list shows that no failure ended the
        // sequence early.
        EXPECT_EQ(metadataCalls(), rec2020Calls);
    }
    frame->Release();
}

TEST_F(BmdHDRMetadataOnFrames, FrameWithoutMetadataExtensionsIsLeftAlone)
{
    DeckLinkStandIn::BoardScript script;
    // Makes the frame refuse every interface query, so the extensions cannot be reached. AddRef
    // and Release are not affected, and the reference count can still be read below.
    script.forcedResults["IDeckLinkMutableVideoFrame::QueryInterface"] = E_NOINTERFACE;
    StandInFrames frames(script);
    IDeckLinkMutableVideoFrame* frame = frames.make();
    const HDRMetadata metadata;
    for (const bool verbose : {true, false})
    {
        DeckLinkStandIn::clearCalls();
        ZolTest::CapturedOutput output;
        BmdOutput::setHDRMetadataOnFrame(metadata, frame, verbose);
        // Both calls write into one capture, which may hold a single warning at most. A null frame
        // has to be accepted without a crash.
        BmdOutput::setHDRMetadataOnFrame(metadata, nullptr, verbose);
        EXPECT_EQ(output.text(), verbose ? "WARNING: Failed to query HDR metadata extensions interface\n" : "");
        EXPECT_TRUE(metadataCalls().empty());
    }
    // A failed query hands out no reference, so the caller's is still the only one.
    EXPECT_EQ(references(frame), 1u);
    frame->Release();
}

} // namespace
