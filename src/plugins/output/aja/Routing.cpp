// Signal routing from the frame stores to the SDI and HDMI outputs, one
// operation per layout (mono, stereo, quad; RGB or Y'CbCr on the wire).
#include "KonaVideoDevice.h"

#include <ntv2/DeviceFeatures.h>

#include <iostream>

namespace AjaOutput {

namespace {

// The routing tables are indexed from 0 while the crosspoint names count from 1, so entry k
// belongs to frame store, link or output k + 1. Loops use one k across several tables, so the
// entries must stay in step.
const NTV2OutputCrosspointID frameBufferRGB[] = {NTV2_XptFrameBuffer1RGB, NTV2_XptFrameBuffer2RGB,
                                                  NTV2_XptFrameBuffer3RGB, NTV2_XptFrameBuffer4RGB};
const NTV2OutputCrosspointID frameBufferYUV[] = {NTV2_XptFrameBuffer1YUV, NTV2_XptFrameBuffer2YUV,
                                                  NTV2_XptFrameBuffer3YUV, NTV2_XptFrameBuffer4YUV};
// Two muxes with two outputs each give the four links, in the order 1A, 1B, 2A, 2B. Entry 2 is
// therefore the first output of the second mux, not something of a third one.
const NTV2OutputCrosspointID muxRGB[] = {NTV2_Xpt425Mux1ARGB, NTV2_Xpt425Mux1BRGB, NTV2_Xpt425Mux2ARGB,
                                          NTV2_Xpt425Mux2BRGB};
const NTV2OutputCrosspointID cscYUV[] = {NTV2_XptCSC1VidYUV, NTV2_XptCSC2VidYUV, NTV2_XptCSC3VidYUV,
                                          NTV2_XptCSC4VidYUV};
const NTV2OutputCrosspointID dualLinkOut[] = {NTV2_XptDuallinkOut1, NTV2_XptDuallinkOut2, NTV2_XptDuallinkOut3,
                                               NTV2_XptDuallinkOut4};
const NTV2OutputCrosspointID dualLinkOutDS2[] = {NTV2_XptDuallinkOut1DS2, NTV2_XptDuallinkOut2DS2,
                                                  NTV2_XptDuallinkOut3DS2, NTV2_XptDuallinkOut4DS2};
const NTV2InputCrosspointID dualLinkIn[] = {NTV2_XptDualLinkOut1Input, NTV2_XptDualLinkOut2Input,
                                             NTV2_XptDualLinkOut3Input, NTV2_XptDualLinkOut4Input};
const NTV2InputCrosspointID sdiIn[] = {NTV2_XptSDIOut1Input, NTV2_XptSDIOut2Input, NTV2_XptSDIOut3Input,
                                        NTV2_XptSDIOut4Input};
const NTV2InputCrosspointID sdiInDS2[] = {NTV2_XptSDIOut1InputDS2, NTV2_XptSDIOut2InputDS2,
                                           NTV2_XptSDIOut3InputDS2, NTV2_XptSDIOut4InputDS2};
const NTV2InputCrosspointID cscIn[] = {NTV2_XptCSC1VidInput, NTV2_XptCSC2VidInput, NTV2_XptCSC3VidInput,
                                        NTV2_XptCSC4VidInput};
const NTV2InputCrosspointID downConverterIn[] = {NTV2_Xpt4KDCQ1Input, NTV2_Xpt4KDCQ2Input, NTV2_Xpt4KDCQ3Input,
                                                  NTV2_Xpt4KDCQ4Input};
const NTV2InputCrosspointID hdmiIn[] = {NTV2_XptHDMIOutInput, NTV2_XptHDMIOutQ2Input, NTV2_XptHDMIOutQ3Input,
                                         NTV2_XptHDMIOutQ4Input};

// Tests the numeric values of the SDK's enum, so the list holds only as long as that numbering
// does. A format not listed counts as not ten-bit, and getHDMIOutBitDepth tests the 12-bit and
// 48-bit ones separately.
bool isTenBit(NTV2FrameBufferFormat format)
{
    switch (int(format))
    {
    case 0: case 4: case 7: case 8: case 14: case 15: case 20: case 21:
    case 24: case 25: case 26: case 27: case 28: case 29:
        return true;
    default:
        return false;
    }
}

} // namespace

void KonaVideoDevice::info(const char* text) const
{
    if (m_infoFeedback) std::cout << "INFO: " << text << std::endl;
}

// Builds the payload ID that tells a receiver what an SDI signal carries. vpidChannel counts from
// 0 and differs by link or output: the quad layouts pass 0 to 3, one for each cable, so that the
// receiver can tell the cables apart.
ULWord KonaVideoDevice::vpid(const KonaVideoFormat& video, const KonaDataFormat& data, int vpidChannel) const
{
    ULWord value = 0;
    CNTV2VPID::SetVPIDData(value, video.format, data.format, false, false, vpidChannel, true);
    return value;
}

// The destination comes first and the source second. An input has one source, so a later connect
// to the same input replaces the earlier one, while a source may feed many inputs. The false skips
// the SDK's check of the route.
void KonaVideoDevice::connect(NTV2InputCrosspointID input, NTV2OutputCrosspointID output)
{
    m_card->Connect(input, output, false);
}

// Output numbers count from 0, and the casts rely on output k and channel k + 1 having the same
// value. The squares setting belongs to the quad layouts; callers clear it once, with output 0,
// because the call addresses channel 1 whatever the output. The subscription matters beyond
// routing: the transfer thread paces itself on channel 1's output interrupt.
void KonaVideoDevice::configureOutput(UWord output, NTV2Standard standard, bool squaresOff)
{
    m_card->SetSDIOutputStandard(output, standard);
    m_card->SetMode(NTV2Channel(output), NTV2_MODE_DISPLAY, true);
    if (squaresOff) m_card->Set4kSquaresEnable(false, NTV2_CHANNEL1);
    m_card->SubscribeOutputVerticalEvent(NTV2Channel(output));
}

// Output k plays audio system k. The RGB layouts pass ds2 as true because their dual-link signal
// has a second data stream, which needs its own audio assignment; the Y'CbCr layouts use one
// stream and pass false.
void KonaVideoDevice::routeAudio(UWord output, bool ds2)
{
    m_card->SetSDIOutputAudioSystem(NTV2Channel(output), NTV2AudioSystem(output));
    if (ds2) m_card->SetSDIOutputDS2AudioSystem(NTV2Channel(output), NTV2AudioSystem(output));
}

// The 2 and 3 count from 0: these are SDI channels 3 and 4, which the mono and stereo layouts do
// not transmit on.
void KonaVideoDevice::disableTransmit23()
{
    m_card->SetSDITransmitEnable(NTV2_CHANNEL3, false);
    m_card->SetSDITransmitEnable(NTV2_CHANNEL4, false);
}

// Closing step shared by the layouts that drive HDMI. They call it after setting the video
// standard and colour space, and only the bit depth depends on the data format.
void KonaVideoDevice::hdmiTail(const KonaDataFormat& data)
{
    m_card->SetHDMIOutBitDepth(getHDMIOutBitDepth(data.format));
    setHDMIHDRMetadata();
}

// An m_hdmiOutputBitDepth of 0 follows the frame buffer format; 8, 10 or 12 overrides it, so 10
// gives ten bits even for an 8-bit format. Another value falls back to 8 with a warning instead of
// failing.
NTV2HDMIBitDepth KonaVideoDevice::getHDMIOutBitDepth(NTV2FrameBufferFormat format) const
{
    switch (m_hdmiOutputBitDepth)
    {
    case 0:
        if (isTenBit(format)) return NTV2_HDMI10Bit;
        if (format == NTV2_FBF_48BIT_RGB || format == NTV2_FBF_12BIT_RGB_PACKED) return NTV2_HDMI12Bit;
        return NTV2_HDMI8Bit;
    case 8:
        return NTV2_HDMI8Bit;
    case 10:
        return NTV2_HDMI10Bit;
    case 12:
        return NTV2_HDMI12Bit;
    default:
        std::cerr << "WARNING: Invalid HDMI outbut bit depth override, defaulting to 8 bits" << std::endl;
        return NTV2_HDMI8Bit;
    }
}

// Frame buffer 1 passes through dual link 1, which splits the RGB picture into two data streams.
// Output 1 therefore carries two payload IDs, v0 for the first stream and v1 for the second.
void KonaVideoDevice::routeMonoRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA mono RGB format");
    const ULWord v0 = vpid(video, data, 0), v1 = vpid(video, data, 1);
    m_card->SetSDIOutVPID(v0, v1, 0);
    disableTransmit23();
    configureOutput(0, standard, true);
    routeAudio(0, true);
    if (m_numVideoOutputs > 1)
    {
        m_card->SetSDIOutVPID(v0, v1, 1);
        configureOutput(1, standard, false);
        routeAudio(1, true);
        m_card->SetSDITransmitEnable(NTV2_CHANNEL2, true);
    }
    if (m_numVideoOutputs > 2) disableTransmit23();
    if (m_numVideoOutputs > 4)
    {
        m_card->SetSDIOutVPID(v0, v1, 4);
        configureOutput(4, standard, false);
        routeAudio(4, true);
        m_card->SetSDITransmitEnable(NTV2_CHANNEL5, true);
    }
    // HDMI takes RGB straight from frame buffer 1, without the dual-link split that SDI needs, and
    // stays unrouted under m_simpleRouting.
    if (m_numHDMIOutputs > 0 && !m_simpleRouting)
    {
        checkForFalse(m_card->SetHDMIOutVideoStandard(standard), m_infoFeedback, 1827);
        connect(NTV2_XptHDMIOutInput, NTV2_XptFrameBuffer1RGB);
        m_card->SetHDMIOutColorSpace(NTV2_HDMIColorSpaceRGB);
        hdmiTail(data);
    }
    connect(NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB);
    connect(NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1);
    // With m_dualLink the two streams travel on two cables, the second on output 2. Otherwise both
    // share output 1, the second entering at its DS2 input.
    if (m_dualLink)
    {
        connect(NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut1DS2);
    }
    else
    {
        connect(NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2);
        if (!m_simpleRouting)
        {
            connect(NTV2_XptSDIOut2Input, NTV2_XptDuallinkOut2);
            connect(NTV2_XptSDIOut2InputDS2, NTV2_XptDuallinkOut2DS2);
        }
    }
    // The fifth output takes both streams of dual link 1 on a single cable whether or not
    // m_dualLink is set, which is why 3G and its level B mode are enabled here.
    if (m_numVideoOutputs >= 5)
    {
        m_card->SetSDIOut3GEnable(4, true);
        m_card->SetSDIOut3GbEnable(4, true);
        connect(NTV2_XptSDIOut5Input, NTV2_XptDuallinkOut1);
        connect(NTV2_XptSDIOut5InputDS2, NTV2_XptDuallinkOut1DS2);
    }
}

// Common part of the two stereo layouts: each view has its own output, with payload ID channel 0
// on the first and 1 on the second. The first ID is returned so that stereoMonitorOutput can put
// the same one on the fifth output.
ULWord KonaVideoDevice::stereoSetUp(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data,
                                    bool ds2)
{
    const ULWord v0 = vpid(video, data, 0);
    m_card->SetSDIOutVPID(v0, 0, 0);
    m_card->SetSDIOutVPID(vpid(video, data, 1), 0, 1);
    disableTransmit23();
    configureOutput(0, standard, true);
    configureOutput(1, standard, false);
    routeAudio(0, ds2);
    routeAudio(1, ds2);
    return v0;
}

void KonaVideoDevice::stereoMonitorOutput(NTV2Standard standard, ULWord v0)
{
    m_card->SetSDITransmitEnable(NTV2_CHANNEL5, true);
    m_card->SetSDIOutVPID(v0, 0, 4);
    configureOutput(4, standard, false);
    routeAudio(4, false);
}

// The two views never mix: frame buffer k goes through dual link k to output k, with both data
// streams on the one cable.
void KonaVideoDevice::routeStereoRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA stereo RGB format");
    const ULWord v0 = stereoSetUp(standard, video, data, true);
    for (int k = 0; k < 2; ++k) connect(dualLinkIn[k], frameBufferRGB[k]);
    for (int k = 0; k < 2; ++k) connect(sdiIn[k], dualLinkOut[k]);
    for (int k = 0; k < 2; ++k) connect(sdiInDS2[k], dualLinkOutDS2[k]);
    if (m_numVideoOutputs >= 3) disableTransmit23();
    if (m_numVideoOutputs >= 5) stereoMonitorOutput(standard, v0);
}

void KonaVideoDevice::routeMonoYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA mono non-RGB format");
    m_card->SetSDIOutVPID(vpid(video, data, 0), 0, 0);
    routeAudio(0, false);
    configureOutput(0, standard, true);
    if (m_numVideoOutputs >= 2)
    {
        m_card->SetSDIOutVPID(vpid(video, data, 1), 0, 1);
        m_card->SetSDITransmitEnable(NTV2_CHANNEL2, false);
        configureOutput(1, standard, false);
        routeAudio(1, false);
    }
    if (m_numVideoOutputs >= 3) disableTransmit23();
    if (m_numVideoOutputs >= 5) m_card->SetSDITransmitEnable(NTV2_CHANNEL5, true);

    // The converter turns the RGB frame buffer into Y'CbCr for the wire. It is bypassed when the
    // frame buffer already holds Y'CbCr, which must not be converted a second time, or when the
    // board has no converter.
    const bool throughConverter = !m_yuvInternalFormat && m_hasCSC;
    if (throughConverter)
    {
        connect(NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB);
        for (int k = 0; k < 4; ++k) connect(sdiIn[k], NTV2_XptCSC1VidYUV);
        if (m_numVideoOutputs >= 5) connect(NTV2_XptSDIOut5Input, NTV2_XptCSC1VidYUV);
    }
    else
    {
        info("YUV internal format/No CSC.");
        connect(NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1RGB);
    }
    if (m_numHDMIOutputs > 0)
    {
        checkForFalse(m_card->SetHDMIOutVideoStandard(standard), m_infoFeedback, throughConverter ? 2211 : 2187);
        connect(NTV2_XptHDMIOutInput, throughConverter ? NTV2_XptCSC1VidYUV : NTV2_XptFrameBuffer1YUV);
        m_card->SetHDMIOutColorSpace(NTV2_HDMIColorSpaceYCbCr);
        hdmiTail(data);
    }
}

void KonaVideoDevice::routeStereoYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA stereo non-RGB format");
    const ULWord v0 = stereoSetUp(standard, video, data, false);
    if (m_numVideoOutputs >= 3)
    {
        disableTransmit23();
        configureOutput(2, standard, false);
        configureOutput(3, standard, false);
    }
    if (m_numVideoOutputs >= 5) stereoMonitorOutput(standard, v0);
    // Each view has a converter of its own, so the pair stays separate up to the two outputs. The
    // fifth output repeats the first view.
    connect(NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB);
    connect(NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV);
    connect(NTV2_XptCSC2VidInput, NTV2_XptFrameBuffer2RGB);
    connect(NTV2_XptSDIOut2Input, NTV2_XptCSC2VidYUV);
    if (m_numVideoOutputs >= 5) connect(NTV2_XptSDIOut5Input, NTV2_XptCSC1VidYUV);
    if (m_numHDMIOutputs == 0) return;

    if (m_canDoHDMIOutStereo && m_hdmiVersion >= 2)
    {
        m_card->SetHDMIV2Mode(0);
        m_card->SetHDMIOutVideoStandard(standard);
        connect(NTV2_XptHDMIOutInput, NTV2_XptStereoCompressorOut);
        connect(NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV);
        connect(NTV2_XptHDMIOutQ2Input, NTV2_XptCSC1VidYUV);
        m_card->SetHDMIOut3DPresent(true);
        m_card->SetHDMIOut3DMode(8);
    }
    else if (m_canDoHDMIOutStereo)
    {
        m_card->SetHDMIOutVideoStandard(standard);
        connect(NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV);
        m_card->SetHDMIOut3DPresent(true);
        m_card->SetHDMIOut3DMode(8);
    }
    else
    {
        // Without stereo HDMI only the first view is shown, and the 3D settings are not touched.
        m_card->SetHDMIOutVideoStandard(standard);
        connect(NTV2_XptHDMIOutInput, NTV2_XptCSC1VidYUV);
    }
    hdmiTail(data);
}

// Prepares four outputs as one picture. The tsi flag chooses how it is divided: two-sample
// interleave, where each link holds samples from the whole picture, or squares, where each link
// holds one quadrant. The route functions called afterwards ask tsiEnabled() too, so its answer
// must not change between the calls.
void KonaVideoDevice::quadSetUp(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data,
                                bool rgb)
{
    const bool tsi = tsiEnabled();
    ULWord v[4];
    for (int k = 0; k < 4; ++k) v[k] = vpid(video, data, k);
    for (UWord k = 0; k < 4; ++k) m_card->SetSDIOutputStandard(k, standard);
    for (int k = 0; k < 4; ++k) m_card->SetMode(NTV2Channel(k), NTV2_MODE_DISPLAY, true);
    if (m_quad8K)
        m_card->SetQuadQuadSquaresEnable(true, NTV2_CHANNEL1);
    else
        m_card->Set4kSquaresEnable(true, NTV2_CHANNEL1);
    for (int k = 0; k < 4; ++k) m_card->SubscribeOutputVerticalEvent(NTV2Channel(k));
    for (UWord k = 0; k < 4; ++k) m_card->SetSDIOutVPID(v[k], 0, k);
    for (UWord k = 0; k < 4; ++k) routeAudio(k, rgb);
    for (int k = 0; k < 4; ++k)
    {
        // In 8K the squares setting is the inverse of tsi on each channel; in 4K the interleave
        // has a switch of its own.
        if (m_quad8K)
            m_card->SetQuadQuadSquaresEnable(!tsi, NTV2Channel(k));
        else
            m_card->SetTsiFrameEnable(tsi, NTV2Channel(k));
    }
}

void KonaVideoDevice::routeQuadRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA quad 4K RGB format");
    const bool tsi = tsiEnabled();
    quadSetUp(standard, video, data, true);
    // With interleave the dual links read the muxes, otherwise the frame buffers directly, so the
    // mux inputs are connected only in the first case.
    routeMux(tsi);
    for (int k = 0; k < 4; ++k) connect(dualLinkIn[k], tsi ? muxRGB[k] : frameBufferRGB[k]);
    for (int k = 0; k < 4; ++k) connect(sdiIn[k], dualLinkOut[k]);
    for (int k = 0; k < 4; ++k) connect(sdiInDS2[k], dualLinkOutDS2[k]);
    route4KDownConverter(tsi, true);
    routeMonitorOut(tsi, true);
    routeHDMI(standard, data, tsi, true);
}

void KonaVideoDevice::routeQuadYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    info("KONA quad 4K non-RGB format");
    const bool tsi = tsiEnabled();
    quadSetUp(standard, video, data, false);
    routeMux(tsi);
    routeCSC(tsi, false);
    // Where there are converters, routeCSC has just fed them and their outputs go to the wire;
    // otherwise the frame buffers' own Y'CbCr outputs do.
    for (int k = 0; k < 4; ++k) connect(sdiIn[k], m_hasCSC ? cscYUV[k] : frameBufferYUV[k]);
    route4KDownConverter(tsi, false);
    routeMonitorOut(tsi, false);
    routeHDMI(standard, data, tsi, false);
}

// Interleave uses only two frame buffers, each delivering two streams. Frame buffer 2's second
// stream, for example, enters mux 2B and leaves as muxRGB[3], the fourth link.
void KonaVideoDevice::routeMux(bool enable)
{
    if (!enable) return;
    connect(NTV2_Xpt425Mux1AInput, NTV2_XptFrameBuffer1RGB);
    connect(NTV2_Xpt425Mux1BInput, NTV2_XptFrameBuffer1_DS2RGB);
    connect(NTV2_Xpt425Mux2AInput, NTV2_XptFrameBuffer2RGB);
    connect(NTV2_Xpt425Mux2BInput, NTV2_XptFrameBuffer2_DS2RGB);
}

void KonaVideoDevice::routeCSC(bool tsi, bool skip)
{
    if (skip) return;
    for (int k = 0; k < 4; ++k) connect(cscIn[k], tsi ? muxRGB[k] : frameBufferRGB[k]);
}

// The down-converter joins four quadrants into one smaller picture, so interleaved links are of no
// use to it and its inputs go black. Its RGB mode has to agree with the sources chosen below.
void KonaVideoDevice::route4KDownConverter(bool tsi, bool rgb)
{
    if (!NTV2DeviceCanDoWidget(m_deviceID, NTV2_Wgt4KDownConverter)) return;
    m_card->Enable4KDCRGBMode(rgb);
    for (int k = 0; k < 4; ++k)
        connect(downConverterIn[k], tsi ? NTV2_XptBlack : rgb ? frameBufferRGB[k] : cscYUV[k]);
}

void KonaVideoDevice::routeMonitorOut(bool tsi, bool rgb)
{
    if (m_numVideoOutputs <= 4) return;
    // An interleaved link is a complete picture at reduced resolution, so the first one can serve
    // as the monitor signal. The down-converter cannot, since its inputs are black in this mode.
    if (tsi)
    {
        connect(NTV2_XptSDIOut5Input, rgb ? NTV2_Xpt425Mux1ARGB : NTV2_XptCSC1VidYUV);
        return;
    }
    if (!NTV2DeviceCanDoWidget(m_deviceID, NTV2_Wgt4KDownConverter)) return;
    // RGB from the down-converter needs the dual-link stage and both data streams of output 5,
    // whereas Y'CbCr fits into one.
    if (rgb)
    {
        connect(NTV2_XptDualLinkOut5Input, NTV2_Xpt4KDownConverterOut);
        connect(NTV2_XptSDIOut5Input, NTV2_XptDuallinkOut5);
        connect(NTV2_XptSDIOut5InputDS2, NTV2_XptDuallinkOut5DS2);
    }
    else
    {
        connect(NTV2_XptSDIOut5Input, NTV2_Xpt4KDownConverterOut);
    }
}

void KonaVideoDevice::routeHDMI(NTV2Standard standard, const KonaDataFormat& data, bool tsi, bool rgb)
{
    if (m_numHDMIOutputs == 0 || m_hdmiVersion < 2) return;
    checkForFalse(m_card->SetHDMIOutVideoStandard(standard), m_infoFeedback, 2305);
    m_card->SetHDMIOutTsiIO(tsi);
    m_card->SetHDMIV2Mode(2);
    m_card->SetHDMIOutColorSpace(rgb ? NTV2_HDMIColorSpaceRGB : NTV2_HDMIColorSpaceYCbCr);
    for (int k = 0; k < 4; ++k)
    {
        // Interleaved, the four HDMI inputs take the four links. With squares the first input
        // takes the down-converted picture and the other three stay black.
        NTV2OutputCrosspointID source = NTV2_XptBlack;
        if (tsi)
            source = rgb ? muxRGB[k] : cscYUV[k];
        else if (k == 0)
            source = rgb ? NTV2_Xpt4KDownConverterOutRGB : NTV2_Xpt4KDownConverterOut;
        connect(hdmiIn[k], source);
    }
    hdmiTail(data);
}

} // namespace AjaOutput
