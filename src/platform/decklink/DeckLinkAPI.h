/*
 * Declares the binary contract between an output plug-in and the driver library. The plug-in walks
 * an IDeckLinkIterator to IDeckLink objects, and queries a board for its output, configuration,
 * profile attributes and profile manager. Display modes, frames and profiles are then reached from
 * those, while the callback interfaces run the other way: the plug-in implements them and the
 * driver calls them. Objects come back through out parameters with a reference that the receiver
 * gives up with Release, and calls report success as an HRESULT.
 */
#ifndef DECKLINK_DECKLINKAPI_H
#define DECKLINK_DECKLINKAPI_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <cstring>

// The DeckLink interfaces, types and constants an output plug-in uses, as
// reference-counted interfaces reached from the iterator the framework's
// entry point makes. Interface identifiers are this stand-in's own values.

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef void* LPVOID;
// A 16-byte value here, not a reference: identifiers are copied into calls, and a class may keep
// one without caring how long the original lives.
typedef CFUUIDBytes REFIID;

// Failures have the top bit set and so are negative; S_OK and S_FALSE are not. A test against S_OK
// alone therefore also rejects S_FALSE.
enum : HRESULT
{
    S_OK = 0,
    // The Next calls return it with a null object at the end of a list.
    S_FALSE = 1,
    E_NOTIMPL = static_cast<HRESULT>(0x80000001),
    E_NOINTERFACE = static_cast<HRESULT>(0x80000004),
    E_FAIL = static_cast<HRESULT>(0x80004005),
    E_INVALIDARG = static_cast<HRESULT>(0x80070057),
};

// A time is value divided by scale, in seconds: 1001 at scale 30000 is about 33.4 ms, and
// fractional frame rates stay exact. Values of different scales cannot be compared directly.
typedef int64_t BMDTimeValue;
typedef int64_t BMDTimeScale;
// These names are all the same uint32_t, so the compiler does not notice when a mode is passed
// where a pixel format belongs.
typedef uint32_t BMDDisplayMode;
typedef uint32_t BMDPixelFormat;
typedef uint32_t BMDProfileID;
typedef uint32_t BMDVideoConnection;
typedef uint32_t BMDVideoOutputConversionMode;
typedef uint32_t BMDSupportedVideoModeFlags;
typedef uint32_t BMDVideoOutputFlags;
typedef uint32_t BMDFrameFlags;
typedef uint32_t BMDDeckLinkConfigurationID;
typedef uint32_t BMDDeckLinkAttributeID;
typedef uint32_t BMDDeckLinkFrameMetadataID;
typedef uint32_t BMDVideo3DPackingFormat;
typedef uint32_t BMDOutputFrameCompletionResult;
typedef uint32_t BMDAudioSampleRate;
typedef uint32_t BMDAudioSampleType;
typedef uint32_t BMDAudioOutputStreamType;
typedef uint32_t BMDBufferAccessFlags;

// The codes are four ASCII characters with the first in the highest byte: '2' 0x32, 'v' 0x76, 'u'
// 0x75 and 'y' 0x79 make 0x32767579. Case matters, as 'R10l' and 'R12L' show.
enum : BMDPixelFormat
{
    bmdFormat8BitYUV = 0x32767579,    // '2vuy'
    bmdFormat10BitYUV = 0x76323130,   // 'v210'
    bmdFormat8BitBGRA = 0x42475241,   // 'BGRA'
    bmdFormat10BitRGBXLE = 0x5231306c, // 'R10l'
    bmdFormat12BitRGBLE = 0x5231324c, // 'R12L'
};

// The code itself spells the profile: the digit is the number of sub-devices, and 'f' or 'h'
// stands for full or half duplex, so '2dhd' is two at half duplex.
enum : BMDProfileID
{
    bmdProfileOneSubDeviceFullDuplex = 0x31646664,   // '1dfd'
    bmdProfileOneSubDeviceHalfDuplex = 0x31646864,   // '1dhd'
    bmdProfileTwoSubDevicesFullDuplex = 0x32646664,  // '2dfd'
    bmdProfileTwoSubDevicesHalfDuplex = 0x32646864,  // '2dhd'
    bmdProfileFourSubDevicesHalfDuplex = 0x34646864, // '4dhd'
};

// Mixes setting identifiers with the values those settings take, so a pair goes into one SetInt
// call: bmdDeckLinkConfigVideoOutputIdleOperation with bmdIdleVideoOutputBlack. The last two stand
// apart: an attribute for GetInt and a conversion mode for DoesSupportVideoMode.
enum : uint32_t
{
    bmdDeckLinkConfigVideoOutputIdleOperation = 0x766f696f, // 'voio'
    bmdIdleVideoOutputBlack = 0x626c6163,                   // 'blac'
    bmdDeckLinkConfigSDIOutputLinkConfiguration = 0x736f6c63, // 'solc'
    bmdLinkConfigurationSingleLink = 0x6c63736c,            // 'lcsl'
    bmdLinkConfigurationDualLink = 0x6c63646c,              // 'lcdl'
    bmdLinkConfigurationQuadLink = 0x6c63716c,              // 'lcql'
    bmdDeckLinkConfigQuadLinkSDIVideoOutputSquareDivisionSplit = 0x53445153, // 'SDQS'
    bmdDeckLinkConfig444SDIVideoOutput = 0x3434346f,        // '444o'
    BMDDeckLinkProfileID = 0x70726964,                      // 'prid'
    bmdNoVideoOutputConversion = 0x6e6f6e65,                // 'none'
};

// Bits, to be combined with or: dual-stream 3D over quad link is 2 | 16 = 18.
enum : uint32_t
{
    bmdSupportedVideoModeDualStream3D = 2,
    bmdSupportedVideoModeSDISingleLink = 4,
    bmdSupportedVideoModeSDIDualLink = 8,
    bmdSupportedVideoModeSDIQuadLink = 16,
    // Same number as bmdSupportedVideoModeSDIQuadLink but another set: this one goes to
    // EnableVideoOutput, those above to DoesSupportVideoMode.
    bmdVideoOutputDualStream3D = 16,
    bmdFrameFlagFlipVertical = 1,
};

// Per-frame metadata (HDMI HDR signalling) and stereo packing.
enum : uint32_t
{
    bmdDeckLinkFrameMetadataColorspace = 0x63737063,                        // 'cspc'
    bmdColorspaceRec2020 = 0x32303230,                                      // '2020'
    bmdDeckLinkFrameMetadataHDRElectroOpticalTransferFunc = 0x656f7466,     // 'eotf'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesRedX = 0x68647278,           // 'hdrx'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesRedY = 0x68647279,           // 'hdry'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesGreenX = 0x68646778,         // 'hdgx'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesGreenY = 0x68646779,         // 'hdgy'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesBlueX = 0x68646278,          // 'hdbx'
    bmdDeckLinkFrameMetadataHDRDisplayPrimariesBlueY = 0x68646279,          // 'hdby'
    bmdDeckLinkFrameMetadataHDRWhitePointX = 0x68647778,                    // 'hdwx'
    bmdDeckLinkFrameMetadataHDRWhitePointY = 0x68647779,                    // 'hdwy'
    bmdDeckLinkFrameMetadataHDRMaxDisplayMasteringLuminance = 0x68646d6c,   // 'hdml'
    bmdDeckLinkFrameMetadataHDRMinDisplayMasteringLuminance = 0x686d696c,   // 'hmil'
    bmdDeckLinkFrameMetadataHDRMaximumContentLightLevel = 0x6d636c6c,       // 'mcll'
    bmdDeckLinkFrameMetadataHDRMaximumFrameAverageLightLevel = 0x66616c6c,  // 'fall'
    bmdVideo3DPackingLeftOnly = 0x6c656674,                                 // 'left'
};

// Several separate sets share this enum, so equal numbers are unrelated: 0 is both
// bmdOutputFrameCompleted and bmdAudioOutputStreamContinuous, and 2 is both a dropped frame and
// write access.
enum : uint32_t
{
    bmdOutputFrameCompleted = 0,
    bmdOutputFrameDisplayedLate = 1,
    bmdOutputFrameDropped = 2,
    bmdOutputFrameFlushed = 3,
    bmdAudioSampleRate48kHz = 48000,
    // The value is the bits per sample: two channels at 16 take 2 * 16 / 8 = 4 bytes per sample
    // frame.
    bmdAudioSampleType16bitInteger = 16,
    bmdAudioSampleType32bitInteger = 32,
    bmdAudioOutputStreamContinuous = 0,
    bmdBufferAccessRead = 1,
    bmdBufferAccessWrite = 2,
    bmdBufferAccessReadAndWrite = 3,
};

class IUnknown
{
  public:
    // On success the object in out carries a reference of its own, so the caller releases it
    // separately from the one it queried.
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG AddRef() = 0;
    // Returns the references left; at 0 the object is gone and the pointer must not be used again.
    virtual ULONG Release() = 0;

  protected:
    // Protected, so callers cannot delete an object through IUnknown and have to use Release.
    virtual ~IUnknown() = default;
};

class IDeckLinkDisplayMode : public IUnknown
{
  public:
    virtual BMDDisplayMode GetDisplayMode() = 0;
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
    virtual HRESULT GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) = 0;
};

class IDeckLinkDisplayModeIterator : public IUnknown
{
  public:
    virtual HRESULT Next(IDeckLinkDisplayMode** mode) = 0;
};

class IDeckLinkVideoFrame : public IUnknown
{
  public:
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
    virtual long GetRowBytes() = 0;
    virtual BMDPixelFormat GetPixelFormat() = 0;
    virtual BMDFrameFlags GetFlags() = 0;
};

class IDeckLinkMutableVideoFrame : public IDeckLinkVideoFrame
{
  public:
    virtual HRESULT SetFlags(BMDFrameFlags flags) = 0;
    // Queries of the frame for iid are answered by provider (null: no longer).
    virtual HRESULT SetInterfaceProvider(REFIID iid, IUnknown* provider) = 0;
};

class IDeckLinkVideoFrameMutableMetadataExtensions : public IUnknown
{
  public:
    virtual HRESULT SetInt(BMDDeckLinkFrameMetadataID id, int64_t value) = 0;
    virtual HRESULT SetFloat(BMDDeckLinkFrameMetadataID id, double value) = 0;
};

// A left-eye frame's second picture.
class IDeckLinkVideoFrame3DExtensions : public IUnknown
{
  public:
    virtual BMDVideo3DPackingFormat Get3DPackingFormat() = 0;
    virtual HRESULT GetFrameForRightEye(IDeckLinkVideoFrame** rightEyeFrame) = 0;
};

// The pixel memory of a frame, reached between StartAccess and EndAccess.
class IDeckLinkVideoBuffer : public IUnknown
{
  public:
    virtual HRESULT GetBytes(void** buffer) = 0;
    virtual HRESULT StartAccess(BMDBufferAccessFlags flags) = 0;
    virtual HRESULT EndAccess(BMDBufferAccessFlags flags) = 0;
};

// Called by the driver when a scheduled frame is done with and when playback has stopped.
class IDeckLinkVideoOutputCallback : public IUnknown
{
  public:
    // The result is one of the bmdOutputFrame values, so a late, dropped or flushed frame is
    // reported here too.
    virtual HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, BMDOutputFrameCompletionResult result) = 0;
    virtual HRESULT ScheduledPlaybackHasStopped() = 0;
};

// Called by the driver when it wants audio; preroll is true once after BeginAudioPreroll.
class IDeckLinkAudioOutputCallback : public IUnknown
{
  public:
    virtual HRESULT RenderAudioSamples(bool preroll) = 0;
};

class IDeckLinkConfiguration : public IUnknown
{
  public:
    virtual HRESULT SetFlag(BMDDeckLinkConfigurationID id, bool value) = 0;
    virtual HRESULT SetInt(BMDDeckLinkConfigurationID id, int64_t value) = 0;
};

class IDeckLinkProfileAttributes : public IUnknown
{
  public:
    // The value is 64 bits wide even where the attribute is a 32-bit code, so pass the address of
    // an int64_t.
    virtual HRESULT GetInt(BMDDeckLinkAttributeID id, int64_t* value) = 0;
};

class IDeckLinkProfile : public IUnknown
{
  public:
    virtual HRESULT IsActive(bool* isActive) = 0;
    virtual HRESULT SetActive() = 0;
};

// Implemented by the plug-in and handed to SetCallback, so its methods run on a call from the
// driver, unlike the other profile interfaces.
class IDeckLinkProfileCallback : public IUnknown
{
  public:
    virtual HRESULT ProfileChanging(IDeckLinkProfile* profile, bool streamsWillBeForcedToStop) = 0;
    virtual HRESULT ProfileActivated(IDeckLinkProfile* profile) = 0;
};

class IDeckLinkProfileManager : public IUnknown
{
  public:
    virtual HRESULT GetProfile(BMDProfileID id, IDeckLinkProfile** profile) = 0;
    virtual HRESULT SetCallback(IDeckLinkProfileCallback* callback) = 0;
};

// Usual order for playback: enable video and audio, set the callbacks, create and schedule frames,
// start, and after stopping disable both again.
class IDeckLinkOutput : public IUnknown
{
  public:
    // The return value says whether the question could be answered, and supported holds the
    // answer: an unsupported mode is S_OK with false.
    virtual HRESULT DoesSupportVideoMode(BMDVideoConnection connection, BMDDisplayMode requestedMode,
                                         BMDPixelFormat requestedPixelFormat,
                                         BMDVideoOutputConversionMode conversionMode,
                                         BMDSupportedVideoModeFlags flags, BMDDisplayMode* actualMode,
                                         bool* supported) = 0;
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) = 0;
    virtual HRESULT EnableVideoOutput(BMDDisplayMode mode, BMDVideoOutputFlags flags) = 0;
    virtual HRESULT DisableVideoOutput() = 0;
    virtual HRESULT RowBytesForPixelFormat(BMDPixelFormat pixelFormat, int32_t width, int32_t* rowBytes) = 0;
    virtual HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat,
                                     BMDFrameFlags flags, IDeckLinkMutableVideoFrame** frame) = 0;

    // Scheduled playback: frames and audio placed on the board's timeline,
    // played from StartScheduledPlayback on.
    virtual HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) = 0;
    // displayTime and displayDuration are both counted in timeScale: at 30000, with frames of 1001
    // units numbered from 0, frame 10 starts at 10010.
    virtual HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime,
                                       BMDTimeValue displayDuration, BMDTimeScale timeScale) = 0;
    virtual HRESULT StartScheduledPlayback(BMDTimeValue startTime, BMDTimeScale timeScale, double speed) = 0;
    virtual HRESULT StopScheduledPlayback(BMDTimeValue stopTime, BMDTimeValue* actualStopTime,
                                          BMDTimeScale timeScale) = 0;
    virtual HRESULT EnableAudioOutput(BMDAudioSampleRate sampleRate, BMDAudioSampleType sampleType,
                                      uint32_t channelCount, BMDAudioOutputStreamType streamType) = 0;
    virtual HRESULT DisableAudioOutput() = 0;
    virtual HRESULT SetAudioCallback(IDeckLinkAudioOutputCallback* callback) = 0;
    virtual HRESULT BeginAudioPreroll() = 0;
    // Counts sample frames, not single samples: 1600 frames in stereo are 3200 samples. The number
    // taken comes back in sampleFramesWritten.
    virtual HRESULT ScheduleAudioSamples(void* buffer, uint32_t sampleFrameCount, BMDTimeValue streamTime,
                                         BMDTimeScale timeScale, uint32_t* sampleFramesWritten) = 0;
};

class IDeckLink : public IUnknown
{
  public:
    // The name is a new string the caller releases with CFRelease, not Release.
    virtual HRESULT GetDisplayName(CFStringRef* name) = 0;
};

class IDeckLinkIterator : public IUnknown
{
  public:
    virtual HRESULT Next(IDeckLink** board) = 0;
};

// Identifiers of the interfaces, for QueryInterface: COM's own for IUnknown.
inline constexpr REFIID IID_IUnknown = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// The identifiers from here on share their first fourteen bytes, so the last two alone must tell
// them apart.
inline constexpr REFIID IID_IDeckLink = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
inline constexpr REFIID IID_IDeckLinkIterator = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
inline constexpr REFIID IID_IDeckLinkOutput = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
inline constexpr REFIID IID_IDeckLinkConfiguration = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
inline constexpr REFIID IID_IDeckLinkProfileAttributes = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05};
inline constexpr REFIID IID_IDeckLinkProfileManager = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06};
inline constexpr REFIID IID_IDeckLinkProfile = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07};
inline constexpr REFIID IID_IDeckLinkProfileCallback = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
inline constexpr REFIID IID_IDeckLinkDisplayMode = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09};
inline constexpr REFIID IID_IDeckLinkDisplayModeIterator = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a};
inline constexpr REFIID IID_IDeckLinkVideoFrame = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b};
inline constexpr REFIID IID_IDeckLinkMutableVideoFrame = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c};
inline constexpr REFIID IID_IDeckLinkVideoFrame3DExtensions = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20};
inline constexpr REFIID IID_IDeckLinkVideoFrameMutableMetadataExtensions = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21};
// Of the scheduled-playback interfaces.
inline constexpr REFIID IID_IDeckLinkVideoBuffer = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01};
// Ends in 01 02 where IDeckLinkIterator ends in 00 02, so the last byte alone is not enough.
inline constexpr REFIID IID_IDeckLinkVideoOutputCallback = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02};
inline constexpr REFIID IID_IDeckLinkAudioOutputCallback = {0x5a, 0x4f, 0x4c, 0x44, 0x4c, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03};

// A byte comparison is exact because the struct is sixteen single bytes without padding. At global
// scope, beside CFUUIDBytes, argument-dependent lookup finds it from inside DeckLinkStandIn.
inline bool operator==(const REFIID& a, const REFIID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The framework's entry point, looked up by name in its library.
extern "C" IDeckLinkIterator* CreateDeckLinkIteratorInstance_0004();

#endif
