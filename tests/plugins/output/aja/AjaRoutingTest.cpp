// Signal routing at open: the board's crosspoint table and the order of the
// output set-up calls, per layout and board.
#include "AjaBoards.h"

#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace AjaTest;

namespace {

using Routes = std::map<NTV2InputCrosspointID, NTV2OutputCrosspointID>;

// Opens one device on one scripted board and keeps what the tests compare: the text printed by
// open and a copy of the crosspoint table. Tests of the call order read the board's log instead,
// while this object is still alive.
struct Opened
{
    Opened(const std::function<void(NTV2Script::Features&)>& features, const std::string& video,
           const std::string& data, const std::vector<std::string>& args = {}, size_t transport = 0)
        : aja(
              [&] {
                  // The features are changed before the board is handed to LoadedAja, so the
                  // plugin never sees the board without them. The caller's function starts from
                  // what board() sets, and fields it does not touch keep those values.
                  NTV2Script::Board b = board("Kona", 7);
                  features(b.features);
                  return std::vector<NTV2Script::Board>{b};
              }(),
              0)
    {
        ZolApp::VideoDevice* device = aja.device();
        // Routing happens inside open and depends on these choices, so they have to be made first.
        device->setVideoFormat(videoFormatIndex(device, video));
        device->setDataFormat(dataFormatIndex(device, data));
        // A transport of 0 means that the setter is not called and the device keeps its default,
        // which the quad cases expect to be squares.
        if (transport > 0) device->setVideo4KTransport(transport);
        ZolTest::CapturedOutput output;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        device->open(args);
        // Standard output comes first and standard error after it, so the order of messages across
        // the two streams is lost; search this text for single messages only.
        printed = output.text() + errors.text();
        // A copy taken straight after open, so nothing done to the board later, such as the close
        // in the destructor, can change what is compared.
        routes = NTV2Script::board(0).crosspoints;
    }
    // Runs before the aja member is destroyed, so the device is closed while its module is still
    // loaded.
    ~Opened() { aja.device()->close(); }

    LoadedAja aja;
    std::string printed;
    Routes routes;
};

// The log holds crosspoints as plain integers. Building the line from the enumerators keeps the
// expected text in step with the SDK's values and readable in the tests.
std::string connectCall(NTV2InputCrosspointID input, NTV2OutputCrosspointID output)
{
    return "Connect(" + std::to_string(int(input)) + ", " + std::to_string(int(output)) + ", 0)";
}

// Position of the first log line equal to `call` (the log's size when absent).
size_t positionOf(const std::string& call)
{
    // The result equals the log's size when nothing matches, so callers test for presence by
    // comparing it with that size.
    const std::vector<std::string>& log = NTV2Script::board(0).log;
    return size_t(std::find(log.begin(), log.end(), call) - log.begin());
}

// Each call is found in the log after the one before it.
void expectInOrder(const std::vector<std::string>& calls)
{
    // Other calls may stand between the expected ones. Once a call is not found, the position
    // stays at the end of the log and all the calls after it are reported as well, so the first
    // failure printed is the one to look at.
    const std::vector<std::string>& log = NTV2Script::board(0).log;
    auto at = log.begin();
    for (const std::string& call : calls)
    {
        at = std::find(at, log.end(), call);
        EXPECT_NE(at, log.end()) << call << " missing or out of order";
    }
}

void twoSdiOneHdmi(NTV2Script::Features& f)
{
    f.outputs = 2;
    f.hdmiOutputs = 1;
}

const char* const video720 = "720p 60Hz";
const char* const videoUHD = "2160p (3840x2160) 4K UHD 24Hz";
const char* const video8K = "4320p (7680x4320) Quad 8K UHD 24Hz";

} // namespace

TEST(AjaRouting, MonoAndStereoLayouts)
{
    struct Case
    {
        const char* name;
        std::function<void(NTV2Script::Features&)> features;
        const char* data;
        std::vector<std::string> args;
        Routes routes;
        // Whether SetHDMIOutVideoStandard is expected, once, or not at all. It is false for simple
        // routing and for stereo RGB, whose tables have no HDMI input either.
        bool hdmiConfigured;
    };
    // Routes is keyed by input: an input has one source, while a source may feed several inputs,
    // as frame buffer 1 feeds both HDMI and the dual-link converter in the first case. The first
    // two cases differ in where the converter's second stream goes: a dual-link format sends it
    // out on SDI 2, a 3G format into the DS2 input of SDI 1, so that one connector carries both
    // streams.
    const std::vector<Case> cases = {
        {"mono RGB, dual link: SDI 2 carries link B",
         twoSdiOneHdmi,
         "10 Bit Dual Link RGB",
         {},
         {{NTV2_XptHDMIOutInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},
          {NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut1DS2}},
         true},
        {"mono RGB, single link: SDI 2 from converter 2",
         twoSdiOneHdmi,
         "8 Bit 3G RGB",
         {},
         {{NTV2_XptHDMIOutInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},
          {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2},
          {NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut2},
          {NTV2_XptSDIOut2InputDS2, NTV2_XptDuallinkOut2DS2}},
         true},
        {"mono RGB, simple routing: SDI 2 and HDMI left alone",
         twoSdiOneHdmi,
         "8 Bit 3G RGB",
         {"--simple-routing"},
         {{NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},
          {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2}},
         false},
        {"mono Y'CbCr through the converter",
         twoSdiOneHdmi,
         "10 Bit YCrCb 4:2:2",
         {},
         {{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptSDIOut2Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptSDIOut3Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptSDIOut4Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV}},
         true},
        {"mono Y'CbCr frame store, direct",
         [](NTV2Script::Features& f) {
             // Same outputs as the cases above but without a colour converter, so the frame buffer
             // has to feed SDI 1 and HDMI directly. Here the format itself is a Y'CbCr frame
             // store, marked YUV-10 in its name.
             twoSdiOneHdmi(f);
             f.converter = false;
         },
         "10 Bit YCrCb 4:2:2 (YUV-10)",
         {},
         {{NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1RGB}, {NTV2_XptHDMIOutInput, NTV2_XptFrameBuffer1YUV}},
         true},
        {"stereo RGB: two dual-link converters, no HDMI",
         [](NTV2Script::Features&) {},
         "Stereo Dual 10 Bit 3G RGB",
         {},
         {{NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptDualLinkOut2Input, NTV2_XptFrameBuffer2RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},
          {NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut2},
          {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2},
          {NTV2_XptSDIOut2InputDS2, NTV2_XptDuallinkOut2DS2}},
         false},
        {"stereo Y'CbCr, HDMI 2 with stereo",
         [](NTV2Script::Features& f) { f.hdmiStereo = true; },
         "Stereo Dual 10 Bit YCrCb 4:2:2",
         {},
         {{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptCSC2VidInput, NTV2_XptFrameBuffer2RGB},
          {NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV},
          {NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV},
          {NTV2_XptHDMIOutQ2Input, NTV2_XptCSC1VidYUV}},
         true},
        {"stereo Y'CbCr, HDMI 1 with stereo",
         [](NTV2Script::Features& f) {
             // Differs from the case before in the HDMI version alone. The second HDMI input,
             // HDMIOutQ2, must then stay unconnected.
             f.hdmiStereo = true;
             f.hdmiVersion = 1;
         },
         "Stereo Dual 10 Bit YCrCb 4:2:2",
         {},
         {{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptCSC2VidInput, NTV2_XptFrameBuffer2RGB},
          {NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV},
          {NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV}},
         true},
        {"stereo Y'CbCr, HDMI without stereo",
         [](NTV2Script::Features&) {},
         "Stereo Dual 10 Bit YCrCb 4:2:2",
         {},
         {{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
          {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},
          {NTV2_XptCSC2VidInput, NTV2_XptFrameBuffer2RGB},
          {NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV},
          {NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV}},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Opened opened(c.features, video720, c.data, c.args);
        // The whole table is compared, so a connection too many fails just like a missing one.
        EXPECT_EQ(opened.routes, c.routes);
        EXPECT_EQ(NTV2Script::callsNamed(0, "SetHDMIOutVideoStandard").size(), c.hdmiConfigured ? 1u : 0u);
    }
}

TEST(AjaRouting, MonoRGBSetsOutputsUpBeforeConnecting)
{
    const Opened opened(twoSdiOneHdmi, video720, "8 Bit 3G RGB");
    // HDMI is finished first, with its standard, source, colour space and bit depth, and the
    // dual-link converter behind SDI 1 gets its source only after that. The routes alone could not
    // show this, since a map keeps no order of calls.
    const std::vector<std::string> order = {
        "SetSDITransmitEnable(2, 0)",       "SetSDIOutputStandard(0, 1)", "SetMode(0, 0, 1)",
        "Set4kSquaresEnable(0, 0)",         "SubscribeOutputVerticalEvent(0)", "SetSDIOutputDS2AudioSystem(0, 0)",
        "SetSDITransmitEnable(1, 1)",       "SetHDMIOutVideoStandard(1)",
        connectCall(NTV2_XptHDMIOutInput, NTV2_XptFrameBuffer1RGB), "SetHDMIOutColorSpace(1)",
        "SetHDMIOutBitDepth(0)",
        connectCall(NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB),
    };
    expectInOrder(order);
}

TEST(AjaRouting, StereoHdmiTwoOrdersItsCalls)
{
    const Opened opened([](NTV2Script::Features& f) { f.hdmiStereo = true; }, video720,
                        "Stereo Dual 10 Bit YCrCb 4:2:2");
    // The HDMI input is connected twice: first to the stereo compressor, then to converter 1,
    // which replaces it. The table compared in MonoAndStereoLayouts holds just the second source,
    // so the log is the one place where the first can be seen. The 3D calls must follow both
    // connections.
    const std::vector<std::string> order = {
        "SetHDMIV2Mode(0)", "SetHDMIOutVideoStandard(1)",
        connectCall(NTV2_XptHDMIOutInput, NTV2_XptStereoCompressorOut),
        connectCall(NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV), "SetHDMIOut3DPresent(1)", "SetHDMIOut3DMode(8)",
        "SetHDMIOutBitDepth(1)",
    };
    expectInOrder(order);
}

TEST(AjaRouting, QuadLayouts)
{
    // Makes a function that sets up a quad board. The inner lambda outlives this call, so it must
    // copy the two flags; capturing them by reference would leave it reading dead parameters.
    const auto quadBoard = [](bool downConverter, bool outputs5) {
        return [=](NTV2Script::Features& f) {
            f.mux425 = true;
            f.video8K = true;
            f.downConverter4K = downConverter;
            // The fifth output is SDI 5, which the layouts treat apart from the four that carry
            // the quad picture.
            f.outputs = outputs5 ? 5 : 4;
        };
    };
    // Two frame buffers supply four links: buffer 1 feeds inputs A and B of multiplexer 1 through
    // its normal and DS2 outputs, and buffer 2 does the same for multiplexer 2. For example, the
    // DS2 output of buffer 1 goes through Mux1B and dual-link converter 2 to SDI 2. The
    // down-converter's four inputs are tied to black, and SDI 5 and HDMI are fed by the
    // multiplexers.
    Routes rgb2SI = {
        {NTV2_Xpt425Mux1AInput, NTV2_XptFrameBuffer1RGB},     {NTV2_Xpt425Mux1BInput, NTV2_XptFrameBuffer1_DS2RGB},
        {NTV2_Xpt425Mux2AInput, NTV2_XptFrameBuffer2RGB},     {NTV2_Xpt425Mux2BInput, NTV2_XptFrameBuffer2_DS2RGB},
        {NTV2_XptDualLinkOut1Input, NTV2_Xpt425Mux1ARGB},     {NTV2_XptDualLinkOut2Input, NTV2_Xpt425Mux1BRGB},
        {NTV2_XptDualLinkOut3Input, NTV2_Xpt425Mux2ARGB},     {NTV2_XptDualLinkOut4Input, NTV2_Xpt425Mux2BRGB},
        {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},         {NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut2},
        {NTV2_XptSDIOut3Input, NTV2_XptDuallinkOut3},         {NTV2_XptSDIOut4Input, NTV2_XptDuallinkOut4},
        {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2},   {NTV2_XptSDIOut2InputDS2, NTV2_XptDuallinkOut2DS2},
        {NTV2_XptSDIOut3InputDS2, NTV2_XptDuallinkOut3DS2},   {NTV2_XptSDIOut4InputDS2, NTV2_XptDuallinkOut4DS2},
        {NTV2_Xpt4KDCQ1Input, NTV2_XptBlack},                 {NTV2_Xpt4KDCQ2Input, NTV2_XptBlack},
        {NTV2_Xpt4KDCQ3Input, NTV2_XptBlack},                 {NTV2_Xpt4KDCQ4Input, NTV2_XptBlack},
        {NTV2_XptSDIOut5Input, NTV2_Xpt425Mux1ARGB},          {NTV2_XptHDMIOutInput, NTV2_Xpt425Mux1ARGB},
        {NTV2_XptHDMIOutQ2Input, NTV2_Xpt425Mux1BRGB},        {NTV2_XptHDMIOutQ3Input, NTV2_Xpt425Mux2ARGB},
        {NTV2_XptHDMIOutQ4Input, NTV2_Xpt425Mux2BRGB},
    };
    // With squares, four frame buffers each have their own colour converter and SDI output, with
    // no multiplexer between. SDI 5 has no entry although the board has five outputs, because
    // there is no down-converter to feed it. HDMI uses a single input and the other three are set
    // to black.
    Routes yuvSquaresNoDC = {
        {NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB}, {NTV2_XptCSC2VidInput, NTV2_XptFrameBuffer2RGB},
        {NTV2_XptCSC3VidInput, NTV2_XptFrameBuffer3RGB}, {NTV2_XptCSC4VidInput, NTV2_XptFrameBuffer4RGB},
        {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},      {NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV},
        {NTV2_XptSDIOut3Input, NTV2_XptCSC3VidYUV},      {NTV2_XptSDIOut4Input, NTV2_XptCSC4VidYUV},
        {NTV2_XptHDMIOutInput, NTV2_Xpt4KDownConverterOut}, {NTV2_XptHDMIOutQ2Input, NTV2_XptBlack},
        {NTV2_XptHDMIOutQ3Input, NTV2_XptBlack},         {NTV2_XptHDMIOutQ4Input, NTV2_XptBlack},
    };
    // The multiplexers are wired as in rgb2SI, but their outputs pass through the colour
    // converters, and each converter feeds both an SDI output and an HDMI input: Mux2A goes to
    // converter 3, then to SDI 3 and HDMIOutQ3. The 4K and the 8K case share this table.
    Routes yuv2SI = {
        {NTV2_Xpt425Mux1AInput, NTV2_XptFrameBuffer1RGB}, {NTV2_Xpt425Mux1BInput, NTV2_XptFrameBuffer1_DS2RGB},
        {NTV2_Xpt425Mux2AInput, NTV2_XptFrameBuffer2RGB}, {NTV2_Xpt425Mux2BInput, NTV2_XptFrameBuffer2_DS2RGB},
        {NTV2_XptCSC1VidInput, NTV2_Xpt425Mux1ARGB},      {NTV2_XptCSC2VidInput, NTV2_Xpt425Mux1BRGB},
        {NTV2_XptCSC3VidInput, NTV2_Xpt425Mux2ARGB},      {NTV2_XptCSC4VidInput, NTV2_Xpt425Mux2BRGB},
        {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},       {NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV},
        {NTV2_XptSDIOut3Input, NTV2_XptCSC3VidYUV},       {NTV2_XptSDIOut4Input, NTV2_XptCSC4VidYUV},
        {NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV},       {NTV2_XptHDMIOutQ2Input, NTV2_XptCSC2VidYUV},
        {NTV2_XptHDMIOutQ3Input, NTV2_XptCSC3VidYUV},     {NTV2_XptHDMIOutQ4Input, NTV2_XptCSC4VidYUV},
    };
    // Each frame buffer feeds two places, its own dual-link converter and one input of the
    // down-converter. The down-converted picture then goes through a fifth dual-link converter to
    // both streams of SDI 5, while HDMI takes the down-converter's RGB output directly.
    Routes rgbSquaresDC = {
        {NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB}, {NTV2_XptDualLinkOut2Input, NTV2_XptFrameBuffer2RGB},
        {NTV2_XptDualLinkOut3Input, NTV2_XptFrameBuffer3RGB}, {NTV2_XptDualLinkOut4Input, NTV2_XptFrameBuffer4RGB},
        {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},         {NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut2},
        {NTV2_XptSDIOut3Input, NTV2_XptDuallinkOut3},         {NTV2_XptSDIOut4Input, NTV2_XptDuallinkOut4},
        {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2},   {NTV2_XptSDIOut2InputDS2, NTV2_XptDuallinkOut2DS2},
        {NTV2_XptSDIOut3InputDS2, NTV2_XptDuallinkOut3DS2},   {NTV2_XptSDIOut4InputDS2, NTV2_XptDuallinkOut4DS2},
        {NTV2_Xpt4KDCQ1Input, NTV2_XptFrameBuffer1RGB},       {NTV2_Xpt4KDCQ2Input, NTV2_XptFrameBuffer2RGB},
        {NTV2_Xpt4KDCQ3Input, NTV2_XptFrameBuffer3RGB},       {NTV2_Xpt4KDCQ4Input, NTV2_XptFrameBuffer4RGB},
        {NTV2_XptDualLinkOut5Input, NTV2_Xpt4KDownConverterOut}, {NTV2_XptSDIOut5Input, NTV2_XptDuallinkOut5},
        {NTV2_XptSDIOut5InputDS2, NTV2_XptDuallinkOut5DS2},   {NTV2_XptHDMIOutInput, NTV2_Xpt4KDownConverterOutRGB},
        {NTV2_XptHDMIOutQ2Input, NTV2_XptBlack},              {NTV2_XptHDMIOutQ3Input, NTV2_XptBlack},
        {NTV2_XptHDMIOutQ4Input, NTV2_XptBlack},
    };
    struct Case
    {
        const char* name;
        std::function<void(NTV2Script::Features&)> features;
        const char* video;
        const char* data;
        // Passed to Opened: 1 selects the 2SI layouts, and 0 leaves the default, squares.
        size_t transport;
        Routes routes;
        // A call that must appear somewhere in the log, for set-up that the crosspoint table does
        // not show. It is what tells the 4K and 8K cases of yuv2SI apart, and in the case with the
        // down-converter it checks the RGB mode instead.
        const char* squaresCall;
    };
    const std::vector<Case> cases = {
        {"RGB, 2SI, down-converter from black, SDI 5 from the multiplexer", quadBoard(true, true), videoUHD,
         "10 Bit 3G RGB", 1, rgb2SI, "SetTsiFrameEnable(1, 3)"},
        {"Y'CbCr, squares, no down-converter: SDI 5 unconnected", quadBoard(false, true), videoUHD,
         "10 Bit YCrCb 4:2:2", 0, yuvSquaresNoDC, "SetTsiFrameEnable(0, 3)"},
        {"Y'CbCr, 2SI", quadBoard(false, false), videoUHD, "10 Bit YCrCb 4:2:2", 1, yuv2SI,
         "SetTsiFrameEnable(1, 3)"},
        {"RGB, squares with down-converter feeding SDI 5", quadBoard(true, true), videoUHD, "10 Bit 3G RGB", 0,
         rgbSquaresDC, "Enable4KDCRGBMode(1)"},
        {"8K Y'CbCr, 2SI", quadBoard(false, false), video8K, "10 Bit YCrCb 4:2:2", 1, yuv2SI,
         "SetQuadQuadSquaresEnable(0, 3)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Opened opened(c.features, c.video, c.data, {}, c.transport);
        // A device that failed to open would make the comparisons below meaningless. As an ASSERT
        // it leaves the whole test, so the remaining cases are not run.
        ASSERT_TRUE(opened.aja.device()->isOpen());
        EXPECT_EQ(opened.routes, c.routes);
        // Less than the log's size means that the call was found; its position does not matter
        // here.
        EXPECT_LT(positionOf(c.squaresCall), NTV2Script::board(0).log.size());
        // All these layouts, 4K and 8K, set mode 2 once, whereas the stereo layout in
        // StereoHdmiTwoOrdersItsCalls uses mode 0.
        EXPECT_EQ(NTV2Script::callsNamed(0, "SetHDMIV2Mode"), std::vector<std::string>{"SetHDMIV2Mode(2)"});
    }
}

TEST(AjaRouting, HdmiBitDepthFollowsTheFormatOrTheOverride)
{
    struct Case
    {
        const char* data;
        std::vector<std::string> args;
        const char* depthCall;
        bool warned;
    };
    // The call's argument is 0 for 8 bits, 1 for 10 and 2 for 12. In the fourth case the override
    // of 10 wins over the 8-bit format, giving 1. The last case pairs the invalid 9 with a 10-bit
    // format on purpose: the result is 0, so the fallback is 8 bits and not the depth of the
    // format, which would give 1.
    const std::vector<Case> cases = {
        {"8 Bit 3G RGB", {}, "SetHDMIOutBitDepth(0)", false},
        {"10 Bit 3G RGB", {}, "SetHDMIOutBitDepth(1)", false},
        {"12 Bit 3G RGB", {}, "SetHDMIOutBitDepth(2)", false},
        {"8 Bit 3G RGB", {"--hdmi-output-bit-depth-override=10"}, "SetHDMIOutBitDepth(1)", false},
        {"10 Bit 3G RGB", {"--hdmi-output-bit-depth-override=9"}, "SetHDMIOutBitDepth(0)", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depthCall);
        const Opened opened(twoSdiOneHdmi, video720, c.data, c.args);
        // Comparing the whole list also shows that the depth is set just once, not first from the
        // format and then again from the override.
        EXPECT_EQ(NTV2Script::callsNamed(0, "SetHDMIOutBitDepth"), std::vector<std::string>{c.depthCall});
        // The result of the search is compared with the flag, so an unexpected warning fails as
        // well as a missing one. The message is matched letter for letter and has to change
        // together with the text the plugin prints.
        EXPECT_EQ(opened.printed.find("WARNING: Invalid HDMI outbut bit depth override, defaulting to 8 bits\n") !=
                      std::string::npos,
                  c.warned)
            << opened.printed;
    }
}
