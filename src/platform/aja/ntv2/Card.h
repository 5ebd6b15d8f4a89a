/*
 * Declares the card interface that output code calls, with the structures it passes in and out. A
 * card refers to its board by an index, so settings live with the board and not in the card
 * object. Calls report success as a bool and hand results back through reference parameters. For
 * playout, a channel is set up, frames are described in an AUTOCIRCULATE_TRANSFER and handed over
 * one by one, and AUTOCIRCULATE_STATUS brings back the channel's state.
 */
#ifndef NTV2_CARD_H
#define NTV2_CARD_H

#include <ntv2/Enums.h>

#include <cstddef>
#include <string>

// HDMI static HDR metadata, as the board takes it.
struct HDRFloatValues
{
    float greenPrimaryX = 0, greenPrimaryY = 0;
    float bluePrimaryX = 0, bluePrimaryY = 0;
    float redPrimaryX = 0, redPrimaryY = 0;
    float whitePointX = 0, whitePointY = 0;
    UWord maxMasteringLuminance = 0;
    // A float, unlike the whole-number maximum above, because minimum levels are usually a
    // fraction of one and would be cut to 0 in a UWord.
    float minMasteringLuminance = 0;
    UWord maxContentLightLevel = 0;
    UWord maxFrameAverageLightLevel = 0;
    UByte electroOpticalTransferFunction = 0;
    UByte staticMetadataDescriptorID = 0;
};

// Reads as disabled with an empty buffer until a status call fills it in.
struct AUTOCIRCULATE_STATUS
{
    // Explicit, so a bare crosspoint is not silently turned into a status object.
    explicit AUTOCIRCULATE_STATUS(NTV2Crosspoint crosspoint = NTV2CROSSPOINT_CHANNEL1) : acCrosspoint(crosspoint) {}
    NTV2Crosspoint acCrosspoint;
    NTV2AutoCirculateState acState = NTV2_AUTOCIRCULATE_DISABLED;
    ULWord acBufferLevel = 0;
};

// Describes one frame to hand over. It holds plain pointers and has no destructor, so the caller
// keeps ownership and must keep both buffers alive until AutoCirculateTransfer returns.
struct AUTOCIRCULATE_TRANSFER
{
    // The size is in bytes although the pointer is to 32-bit words: a 1920x1080 picture at 4 bytes
    // a pixel is 8294400, not 2073600.
    bool SetVideoBuffer(ULWord* buffer, ULWord bytes);
    bool SetAudioBuffer(ULWord* buffer, ULWord bytes);
    bool SetFrameBufferFormat(NTV2FrameBufferFormat format);
    ULWord* acVideoBuffer = nullptr;
    ULWord acVideoBytes = 0;
    ULWord* acAudioBuffer = nullptr;
    ULWord acAudioBytes = 0;
    // Starts as invalid, so a format nobody set cannot pass for a real one.
    NTV2FrameBufferFormat acFrameBufferFormat = NTV2_FBF_INVALID;
};

// The payload identifier of an SDI output.
class CNTV2VPID
{
  public:
    // Static, so an identifier can be worked out without a card. The result comes back in `value`,
    // and the return value only tells success.
    static bool SetVPIDData(ULWord& value, NTV2VideoFormat videoFormat, NTV2FrameBufferFormat bufferFormat,
                            bool progressive, bool aspect16x9, int vpidChannel, bool useChannel = true);
};

// One board. Made for a scan index, it opens that board if it is there.
class CNTV2Card
{
  public:
    CNTV2Card();
    // The host name has a default and the constructor is not explicit, so a plain number can
    // convert to a card where one is expected.
    CNTV2Card(UWord index, const std::string& hostName = std::string());
    virtual ~CNTV2Card();
    // A copy would be a second card object for the same board index. Deleting the copies also
    // rules out moves, so cards are passed by reference, as GetDeviceAtIndex does.
    CNTV2Card(const CNTV2Card&) = delete;
    CNTV2Card& operator=(const CNTV2Card&) = delete;

    bool IsOpen() const;
    std::string GetDisplayName();
    NTV2DeviceID GetDeviceID();

    // The owner is a pair, application code and process ID, and both calls take the two together.
    bool AcquireStreamForApplication(ULWord appCode, int32_t processID);
    bool ReleaseStreamForApplication(ULWord appCode, int32_t processID);
    // Reading the mode before setting it lets a caller put it back later; it belongs to the board
    // and outlives the card object.
    bool GetEveryFrameServices(NTV2EveryFrameTaskMode& mode);
    bool SetEveryFrameServices(NTV2EveryFrameTaskMode mode);

    bool IsChannelEnabled(NTV2Channel channel, bool& enabled);
    bool EnableChannel(NTV2Channel channel);
    bool DisableChannel(NTV2Channel channel);
    bool GetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat& format);
    bool SetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat format, bool ajaRetail = true,
                              int hdrType = 0, int colorimetry = 0, int luminance = 0);
    bool GetVideoFormat(NTV2VideoFormat& format, NTV2Channel channel = NTV2_CHANNEL1);
    // The channel comes after two defaulted flags, so both must be written out to reach it;
    // otherwise channel 1 gets the format.
    bool SetVideoFormat(NTV2VideoFormat format, bool ajaRetail = true, bool keepVanc = false,
                        NTV2Channel channel = NTV2_CHANNEL1);
    bool GetSDIOutVPID(ULWord& a, ULWord& b, UWord output);
    bool SetSDIOutVPID(ULWord a, ULWord b, UWord output);
    bool SetFrameBufferOrientation(NTV2Channel channel, int orientation);

    bool SetVideoLimiting(NTV2VideoLimiting limiting);
    bool ClearRouting();
    bool SetReference(NTV2ReferenceSource source, bool ajaRetail = true);
    bool GetVANCMode(NTV2VANCMode& mode, NTV2Channel channel = NTV2_CHANNEL1);
    bool GetStandard(NTV2Standard& standard, NTV2Channel channel = NTV2_CHANNEL1);
    bool SetSDITransmitEnable(NTV2Channel channel, bool enable);
    // Both arguments are integral, so swapping them still compiles: (true, 3) would switch the
    // conversion on for output 1.
    bool SetSDIOutRGBLevelAConversion(UWord output, bool enable);
    bool GetSDIOutRGBLevelAConversion(UWord output, bool& enabled);
    bool SetSDIOut3GEnable(UWord output, bool enable);
    bool SetSDIOut3GbEnable(UWord output, bool enable);
    bool SetDualLinkOutputEnable(bool enable);
    bool SetTsiFrameEnable(bool enable, NTV2Channel channel);
    bool SetColorSpaceMatrixSelect(NTV2ColorSpaceMatrixType matrix, NTV2Channel channel);
    bool SetColorSpaceRGBBlackRange(int range, NTV2Channel channel);

    // These settings belong to an audio system, not a video channel; SetSDIOutputAudioSystem below
    // ties the two together.
    bool SetNumberAudioChannels(ULWord count, NTV2AudioSystem system);
    bool GetNumberAudioChannels(ULWord& count, NTV2AudioSystem system);
    bool SetAudioRate(NTV2AudioRate rate, NTV2AudioSystem system);
    bool SetAudioBufferSize(NTV2AudioBufferSize size, NTV2AudioSystem system);
    bool SetSDIOutputAudioSystem(NTV2Channel channel, NTV2AudioSystem system);
    bool SetSDIOutputDS2AudioSystem(NTV2Channel channel, NTV2AudioSystem system);
    bool SetAudioLoopBack(NTV2AudioLoopBack mode, NTV2AudioSystem system);

    // Has to come before the first AutoCirculateTransfer, which fails while the channel is not
    // circulating.
    bool AutoCirculateInitForOutput(NTV2Channel channel, UWord frameCount, NTV2AudioSystem audioSystem,
                                    ULWord options, UByte channelCount, UWord startFrame, UWord endFrame);
    bool AutoCirculateFlush(NTV2Channel channel, bool clearDroppedCount = false);
    bool AutoCirculateStop(NTV2Channel channel, bool abort = false);
    bool AutoCirculateGetStatus(NTV2Channel channel, AUTOCIRCULATE_STATUS& status);

    bool AutoCirculateStart(NTV2Channel channel, ULWord64 startTime = 0);
    bool AutoCirculatePause(NTV2Channel channel, UWord atFrame = 0xFFFF);
    bool AutoCirculateResume(NTV2Channel channel, bool clearDropCount = false);
    // Copies the buffers into the next frame of the channel's block; false
    // when the block is full or the channel is not circulating.
    bool AutoCirculateTransfer(NTV2Channel channel, AUTOCIRCULATE_TRANSFER& transfer);
    // Blocks until `count` more vertical interrupts have happened (false when
    // none came within a tenth of a second, as the driver gives up).
    bool WaitForOutputVerticalInterrupt(NTV2Channel channel = NTV2_CHANNEL1, UWord count = 1);
    bool SubscribeOutputVerticalEvent(NTV2Channel channel);
    bool GetSmpte372(ULWord& enabled, NTV2Channel channel = NTV2_CHANNEL1);

    // The receiving input comes first and its source second. `validate` is only logged: no check
    // of the route depends on it.
    bool Connect(NTV2InputCrosspointID input, NTV2OutputCrosspointID output, bool validate = false);
    bool SetSDIOutputStandard(UWord output, NTV2Standard standard);
    bool SetMode(NTV2Channel channel, NTV2Mode mode, bool ajaRetail = true);
    // Here the flag precedes the channel, the reverse of SetSDITransmitEnable.
    bool Set4kSquaresEnable(bool enable, NTV2Channel channel);
    bool SetQuadQuadSquaresEnable(bool enable, NTV2Channel channel);
    bool Enable4KDCRGBMode(bool enable);
    // The HDMI calls take no output index, so each setting applies to the board as a whole.
    bool SetHDMIOutVideoStandard(NTV2Standard standard);
    bool SetHDMIOutColorSpace(NTV2HDMIColorSpace colorSpace);
    bool SetHDMIOutBitDepth(NTV2HDMIBitDepth depth);
    bool SetHDMIOutTsiIO(bool tsi);
    bool SetHDMIV2Mode(int mode);
    bool SetHDMIOut3DPresent(bool present);
    bool SetHDMIOut3DMode(int mode);

    // Switching HDR on and supplying its metadata are separate calls, and the board keeps the flag
    // and the values separately.
    bool EnableHDMIHDR(bool enable);
    bool SetHDRData(const HDRFloatValues& values);

  private:
    // Gives the scanner access to m_board, so it can attach a caller's card without a public
    // setter.
    friend class CNTV2DeviceScanner;
    // Signed to leave room for -1. Cast to size_t, that becomes the largest possible index, so a
    // closed card must be turned away before a board is looked up.
    int m_board = -1; // index in the scripted boards, -1 when not open
};

// Finds boards by counting up from 0 until the call returns false: with two boards that open, 0
// and 1 succeed and 2 ends the scan.
class CNTV2DeviceScanner
{
  public:
    // Opens `card` on the board at scan position `index`; false past the last.
    static bool GetDeviceAtIndex(ULWord index, CNTV2Card& card);
};

#endif
