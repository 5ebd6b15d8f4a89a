// Opening: options, taking the board over, programming its frame stores,
// outputs, limiting, colour matrix and audio, and readying AutoCirculate.
// Closing hands the board back as it was found.
#include "DeviceOptions.h"
#include "KonaVideoDevice.h"

#include <ZolExc/Exception.h>
#include <ZolGLF/GLFormats.h>
#include <ZolUtil/Process.h>
#include <ntv2/DeviceFeatures.h>
#include <ntv2/Formats.h>

#include <iostream>

namespace AjaOutput {

namespace po = boost::program_options;

// Holds the parsed command line while open() runs. given() counts entries rather than reading a
// value, so it also works for switches that carry none.
struct KonaVideoDevice::ParsedOptions
{
    po::variables_map values;
    bool given(const char* name) const { return values.count(name) > 0; }
};

// Reports a refused board call and carries on, so a setting the board rejects does not stop
// opening. Without verbose the refusal is silent. The site number is a fixed label passed by the
// caller; keep each one distinct so that a message points to one call.
void checkForFalse(bool ok, bool verbose, int site)
{
    if (!ok && verbose) std::cout << "ERROR: AJA_CHECK FAILED: at line " << site << std::endl;
}

namespace {

// Upper bound for one channel's ring. Two channels at this size use frames 0 to 2047, which still
// fits the 16-bit frame numbers passed to AutoCirculate.
const int maxRingSize = 1024;

// Both ends of a range count as inside, so {18, 20} matches 18, 19 and 20. An empty list matches
// nothing.
bool inRanges(int value, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& range : ranges)
        if (value >= range.first && value <= range.second) return true;
    return false;
}

// The numbers are NTV2VideoFormat values, so these tables depend on the SDK's numbering. The
// groups overlap on purpose of lookup: 100 is both a 3G format here and a quad 4K format below,
// while 110 is 3G only.
bool isThreeGFormat(int vf)
{
    return inRanges(vf, {{18, 20}, {23, 25}, {100, 111}, {114, 121}, {210, 212}, {260, 266}, {355, 357}, {405, 409}});
}

bool isQuad4K(int vf)
{
    return inRanges(vf, {{80, 109}, {200, 307}});
}

// Shares no value with isQuad4K, so at most one quad flag is set. Some values, such as 355, also
// count as 3G; setUpLinks settles that in favour of 8K.
bool isQuad8K(int vf)
{
    return inRanges(vf, {{350, 360}, {400, 414}});
}

// Consulted by programBoard to choose between the 1080 and 1080p standards. A format missing from
// this table is routed as progressive.
bool isInterlacedOrSegmented(int vf)
{
    return inRanges(vf, {{1, 3}, {6, 7}, {15, 16}, {27, 30}, {32, 33}, {36, 37}, {80, 82}, {86, 88}, {94, 95},
                         {98, 99}, {200, 202}, {208, 209}, {250, 252}, {258, 259}});
}

} // namespace

// Each step relies on the ones before it: options set verbosity and ring size, the link flags
// steer programming, programming sets the picture size, and the size determines the channel
// buffers that AutoCirculate then serves. A failed step throws instead of returning, and calling
// this on an open device does nothing.
void KonaVideoDevice::open(const std::vector<std::string>& args)
{
    if (m_deviceOpen) return;
    ParsedOptions options{parseDeviceOptions(args)};
    // Asking for help only prints the list; opening continues afterwards.
    if (options.given("help")) std::cout << std::endl << deviceOptions() << std::endl;
    applyOptions(options);

    // A board that could not be asked for its formats offers nothing to open with.
    if (m_videoFormats.empty() || m_dataFormats.empty()) failOpen();
    openBoard();
    const KonaVideoFormat video = m_videoFormats[m_videoFormatIndex];
    const KonaDataFormat data = m_dataFormats[m_dataFormatIndex];
    if (m_infoFeedback)
    {
        std::cout << "INFO: KONA video format (" << video.format << ") = " << video.description << std::endl;
        std::cout << "INFO: KONA data format (" << data.format << ") = " << data.description << std::endl;
    }
    // Comes before any setting is written, so a board held by another application is left alone
    // and the task mode saved for closing is the one found.
    acquireBoard(options.given("disable-tasks"));

    // Stereo is decided by the exact, case-sensitive word in the format's description, so
    // rewording a description can change how many channels are set up. In ControlPanelMode the
    // result is replaced by what the board reports.
    m_stereo = data.description.find("Stereo") != std::string::npos;
    setUpLinks(video, data, options.given("level-a"));
    setLimiting(data, options);
    setReadBackMethod(options);
    const unsigned frameStores = NTV2DeviceGetNumFrameStores(m_deviceID);
    if (m_infoFeedback) std::cout << "INFO: numFrameStores = " << frameStores << std::endl;

    // ControlPanelMode keeps the board's existing routing and takes its formats from the board;
    // the other branch clears the routing and builds it from the chosen formats.
    if (m_operationMode == ControlPanelMode)
        adoptControlPanelSetUp();
    else
        programBoard(video, data, options, frameStores);
    setSizesAndReadFormats();
    createChannelsAndAudio();
    initAutoCirculate();
}

void KonaVideoDevice::applyOptions(const ParsedOptions& options)
{
    // Set first because the messages further down depend on it.
    m_infoFeedback = options.given("verbose");
    m_profile = options.given("profile");
    m_hardwarePause = options.given("enable-hardware-pause");
    m_simpleRouting = options.given("simple-routing");
    m_hdrMetadataGiven = options.given("hdmi-hdr-metadata");
    // Either spelling turns acquisition off. The task mode is then neither changed here nor
    // restored on closing.
    m_acquire = !options.given("no-acquire") && !options.given("no-aquire");

    if (options.given("ring-buffer-size"))
    {
        const int size = options.values["ring-buffer-size"].as<int>();
        // A ring needs at least one slot; the board numbers its frames in 16
        // bits and holds far fewer, so a huge ring is a typing slip.
        if (size < 1 || size > maxRingSize)
        {
            std::cout << "ERROR: AJA_ARGS: ring-buffer-size must be 1 to " << maxRingSize << ", not " << size
                      << std::endl;
        }
        else
        {
            // Reached only for sizes in range; a rejected size leaves the previous ring size and
            // preroll in place and opening goes on.
            m_ringSize = size_t(size);
            // One slot fewer than the ring: a ring of 4 prerolls 3 frames, and a ring of 1
            // prerolls none.
            m_prerollFrames = m_ringSize - 1;
            if (m_infoFeedback) std::cout << "INFO: ringbuffer size = " << size << std::endl;
        }
    }
    if (options.given("hdmi-output-bit-depth-override"))
    {
        m_hdmiOutputBitDepth = options.values["hdmi-output-bit-depth-override"].as<int>();
        if (m_infoFeedback && m_hdmiOutputBitDepth != 0)
            std::cout << "INFO: HDMI Output bit depth = " << m_hdmiOutputBitDepth << std::endl;
        else if (m_infoFeedback)
            std::cout << "INFO: HDMI Output bit depth will match the Video Output data format." << std::endl;
    }
    // The parser's result replaces the flag, so metadata text it turns down is treated as if the
    // option had not been given.
    if (m_hdrMetadataGiven)
        m_hdrMetadataGiven = parseHDMIHDRMetadata(options.values["hdmi-hdr-metadata"].as<std::string>());
    if (m_infoFeedback) std::cout << "INFO: simple-routing = " << m_simpleRouting << std::endl;
}

void KonaVideoDevice::openBoard()
{
    m_card = std::make_unique<CNTV2Card>(UWord(m_deviceIndex), std::string());
    m_deviceOpen = m_card->IsOpen();
    // The card object exists but is not open here, so failOpen skips its board calls and only
    // clears up and throws.
    if (!m_deviceOpen) failOpen();
    // The flag keeps a later reopening from adding a second worker thread.
    if (!m_workerAdded)
    {
        m_threadGroup.add_thread();
        m_workerAdded = true;
    }
    m_deviceID = m_card->GetDeviceID();
    if (m_infoFeedback)
        std::cout << (m_bidirectionalSDI ? "INFO: bidirectional SDI" : "INFO: unidirectional SDI") << std::endl;
}

// Needs an open card. Records in m_acquired whether the board was taken, which is what close() and
// failOpen() consult before restoring the task mode and releasing the stream.
void KonaVideoDevice::acquireBoard(bool disableTasks)
{
    m_acquired = false;
    if (!m_acquire)
    {
        if (m_infoFeedback) std::cout << "INFO: skipping Kona AcquireStreamForApplication ..." << std::endl;
        return;
    }
    if (m_infoFeedback) std::cout << "INFO: Kona AcquireStreamForApplication" << std::endl;
    // Failure throws directly rather than through failOpen, which would stop AutoCirculate and
    // might clear the routing on a board this process does not own.
    if (!m_card->AcquireStreamForApplication(m_applicationCode, ZolUtil::processID()))
    {
        m_deviceOpen = false;
        m_card.reset();
        throw ZolExc::Exception(("AJA: Failed to acquire application stream " + name()).c_str());
    }
    m_acquired = true;
    // Must be read before the next call overwrites it, or the original mode could not be put back.
    m_card->GetEveryFrameServices(m_savedTaskMode);
    m_card->SetEveryFrameServices(disableTasks ? NTV2_DISABLE_TASKS : NTV2_OEM_TASKS);
}

// Derives the link flags that programBoard writes to the outputs. For a ThreeGOut data format
// whose video format is neither A nor B, the result is 3G with level B; adding level-a turns that
// into 3G with level A. Levels A and B are never both on.
void KonaVideoDevice::setUpLinks(const KonaVideoFormat& video, const KonaDataFormat& data, bool levelA)
{
    const NTV2VideoFormat vf = video.format;
    // A level A format decides by itself, and the level-a option is ignored for a level B format.
    m_enable3GA = IsVideoFormatA(vf) || (levelA && !IsVideoFormatB(vf));
    m_enable3G = (data.flags & ThreeGOut) || isThreeGFormat(vf);
    m_enable3GB = !m_enable3GA && ((data.flags & ThreeGOut) || IsVideoFormatB(vf));
    m_dualLink = data.flags & DualLinkOut;
    m_quad4K = isQuad4K(vf);
    m_quad8K = isQuad8K(vf);
    // 8K overrides everything worked out above, so format 355 ends with 3G off although the 3G
    // table lists it.
    if (m_quad8K) m_enable3GA = m_enable3G = m_enable3GB = false;
    if (m_infoFeedback)
    {
        std::cout << "INFO: KONA enable 3GA = " << m_enable3GA << std::endl;
        std::cout << "INFO: KONA enable 3G = " << m_enable3G << std::endl;
        std::cout << "INFO: KONA enable 3GB = " << m_enable3GB << std::endl;
    }
}

// The tests run in rising priority and the last match wins: broadcast beats full, full beats
// legal, and legal beats the default. For example, limiting-legal-range with a FullRange data
// format still ends with limiting off, while limiting-broadcast-range overrides both.
void KonaVideoDevice::setLimiting(const KonaDataFormat& data, const ParsedOptions& options)
{
    NTV2VideoLimiting limiting =
        (data.flags & RGBOnWire) ? NTV2_VIDEOLIMITING_LEGALSDI : NTV2_VIDEOLIMITING_LEGALBROADCAST;
    if ((data.flags & LegalSDIRange) || options.given("limiting-legal-range"))
    {
        limiting = NTV2_VIDEOLIMITING_LEGALSDI;
        if (m_infoFeedback) std::cout << "INFO: limiting legal SDI" << std::endl;
    }
    if ((data.flags & FullRange) || options.given("limiting-full-range"))
    {
        limiting = NTV2_VIDEOLIMITING_OFF;
        if (m_infoFeedback) std::cout << "INFO: limiting off" << std::endl;
    }
    if (options.given("limiting-broadcast-range"))
    {
        limiting = NTV2_VIDEOLIMITING_LEGALBROADCAST;
        if (m_infoFeedback) std::cout << "INFO: limiting broadcast" << std::endl;
    }
    if (m_infoFeedback) std::cout << "INFO: limiting = " << limiting << std::endl;
    m_card->SetVideoLimiting(limiting);
}

// Chooses how frames are read back from OpenGL. Only ppbo and ipbo set the copy mode; no method,
// or an unknown name, selects PBOs and keeps the copy mode already in force.
void KonaVideoDevice::setReadBackMethod(const ParsedOptions& options)
{
    const std::string method = options.given("method") ? options.values["method"].as<std::string>() : "";
    if (method == "ppbo")
    {
        m_usePBO = true;
        m_immediateCopy = false;
    }
    else if (method == "ipbo")
    {
        m_usePBO = m_immediateCopy = true;
    }
    else if (method == "basic")
    {
        m_usePBO = false;
        std::cout << "INFO: using basic readback" << std::endl;
    }
    else
    {
        m_usePBO = true;
    }
    if (m_usePBO)
        std::cout << (m_immediateCopy ? "INFO: using PBOs with immediate copy" : "INFO: using PBOs with pointer exchange")
                  << std::endl;
}

void KonaVideoDevice::adoptControlPanelSetUp()
{
    // Comes first because the channel list, the current formats and the VPIDs used below are taken
    // from the board's present state.
    queryCard();
    // Exactly two active channels are taken as a stereo pair; one or four are not.
    m_stereo = m_channels.size() == 2;
    // Worked out again because the format on the board may differ from the one open() passed to
    // setUpLinks.
    m_quad4K = isQuad4K(m_currentVideo.format);
    m_quad8K = isQuad8K(m_currentVideo.format);
    for (size_t i = 0; i < m_channels.size(); ++i)
    {
        const NTV2Channel channel = m_channels[i];
        m_card->SetFrameBufferFormat(channel, m_currentData.format, true, 0, 0, 0);
        // The VPID list runs parallel to m_channels, so entry i must belong to channel i of that
        // list.
        m_card->SetSDIOutVPID(m_channelVPIDs[i].first, m_channelVPIDs[i].second, UWord(channel));
        m_card->SetFrameBufferOrientation(channel, 0);
    }
}

// Writes the whole set-up for the chosen formats. Formats and outputs are set before route()
// connects them, and the members filled in here are what the later steps of open() read.
void KonaVideoDevice::programBoard(const KonaVideoFormat& video, const KonaDataFormat& data,
                                   const ParsedOptions& options, unsigned frameStores)
{
    // Removes connections left from earlier use, which could otherwise mix with those route()
    // makes.
    m_card->ClearRouting();
    m_card->EnableChannel(NTV2_CHANNEL1);
    if (frameStores >= 2) m_card->EnableChannel(NTV2_CHANNEL2);
    // Stores are counted from 1 but channels from 0, so store 3 becomes NTV2Channel(2), which is
    // NTV2_CHANNEL3. A board with two stores skips the loop.
    for (unsigned store = 3; store <= 4 && store <= frameStores; ++store)
    {
        if (tsiEnabled())
            m_card->DisableChannel(NTV2Channel(store - 1));
        else
            m_card->EnableChannel(NTV2Channel(store - 1));
    }

    m_currentData = {data.description, data.format, data.iformat, data.flags};
    m_currentVideo = {video.width, video.height, video.pixelAspect, video.hz, video.description, video.format};
    // Relies on the order of the data format enumeration: values after RGBA32F are taken as YUV. A
    // new format must be inserted on the correct side.
    m_yuvInternalFormat = data.iformat > RGBA32F;
    const bool quad = m_quad4K || m_quad8K;

    const NTV2VideoFormat vf = video.format;
    const NTV2FrameBufferFormat fbf = data.format;
    checkForFalse(m_card->SetVideoFormat(vf, true, false, NTV2_CHANNEL1), m_infoFeedback, 1210);
    checkForFalse(m_card->SetFrameBufferFormat(NTV2_CHANNEL1, fbf, true, 0, 0, 0), m_infoFeedback, 1212);
    checkForFalse(m_card->SetFrameBufferFormat(NTV2_CHANNEL2, fbf, true, 0, 0, 0), m_infoFeedback, 1213);
    if (quad)
    {
        checkForFalse(m_card->SetFrameBufferFormat(NTV2_CHANNEL3, fbf, true, 0, 0, 0), m_infoFeedback, 1217);
        checkForFalse(m_card->SetFrameBufferFormat(NTV2_CHANNEL4, fbf, true, 0, 0, 0), m_infoFeedback, 1218);
    }
    // Quad is tested before stereo, and route() tests in the same order; the two must agree, or
    // the routing would not match the channel list.
    if (quad)
        m_channels = {NTV2_CHANNEL1, NTV2_CHANNEL2, NTV2_CHANNEL3, NTV2_CHANNEL4};
    else if (m_stereo)
        m_channels = {NTV2_CHANNEL1, NTV2_CHANNEL2};
    else
        m_channels = {NTV2_CHANNEL1};

    // The reference runs free while formats and routing change, and is moved to input 1 once
    // route() has finished.
    checkForFalse(m_card->SetReference(NTV2_REFERENCE_FREERUN, false), m_infoFeedback, 1233);
    NTV2VANCMode vancMode = NTV2_VANCMODE_OFF;
    checkForFalse(m_card->GetVANCMode(vancMode, NTV2_CHANNEL1), m_infoFeedback, 1236);

    NTV2Standard standard = GetNTV2StandardFromVideoFormat(vf);
    if (m_infoFeedback) std::cout << "INFO: Card STANDARD request: " << standard << std::endl;
    // The 720, 525 and 625 standards pass unchanged and everything else is reduced to one of two,
    // quad formats included. Format 80 is in the interlaced table and gives 1080; format 83 is not
    // and gives 1080p.
    if (standard != NTV2_STANDARD_720 && standard != NTV2_STANDARD_525 && standard != NTV2_STANDARD_625)
        standard = isInterlacedOrSegmented(vf) ? NTV2_STANDARD_1080 : NTV2_STANDARD_1080p;

    m_card->SetSDITransmitEnable(NTV2_CHANNEL1, true);
    m_card->SetSDITransmitEnable(NTV2_CHANNEL2, true);
    if (quad)
    {
        m_card->SetSDITransmitEnable(NTV2_CHANNEL3, true);
        m_card->SetSDITransmitEnable(NTV2_CHANNEL4, true);
    }
    // The conversion needs both level A and RGB on the wire. It is written to every output in the
    // range, off as well as on, so no earlier value survives. close() switches it off over the
    // same range; change both together.
    for (UWord output = 0; output <= 4; ++output)
        m_card->SetSDIOutRGBLevelAConversion(output, m_enable3GA && (data.flags & RGBOnWire));
    if (m_infoFeedback)
    {
        bool levelA = false;
        m_card->GetSDIOutRGBLevelAConversion(0, levelA);
        std::cout << "INFO: Level A status = " << levelA << std::endl;
    }
    for (UWord output = 0; output <= 4; ++output)
    {
        m_card->SetSDIOut3GEnable(output, m_enable3G);
        m_card->SetSDIOut3GbEnable(output, m_enable3GB);
    }
    m_card->SetDualLinkOutputEnable(m_dualLink);
    for (int store = 0; store <= 3; ++store) m_card->SetFrameBufferOrientation(NTV2Channel(store), 0);
    for (int channel = 0; channel <= 4; ++channel) m_card->SetTsiFrameEnable(false, NTV2Channel(channel));

    route(standard, video, data);
    // Overwrites the requested standard with what the board reports, so the message below shows
    // the actual result.
    m_card->GetStandard(standard, NTV2_CHANNEL1);
    if (m_infoFeedback) std::cout << "INFO: Card STANDARD " << standard << std::endl;
    m_card->SetReference(NTV2_REFERENCE_INPUT1, false);

    // Matrices are set only when the wire carries Y'CbCr; with RGB on the wire they are left as
    // they were. Rec. 709 applies unless rec601 is given.
    if (!(data.flags & RGBOnWire))
    {
        const NTV2ColorSpaceMatrixType matrix = options.given("rec601") ? NTV2_Rec601Matrix : NTV2_Rec709Matrix;
        checkForFalse(m_card->SetColorSpaceMatrixSelect(matrix, NTV2_CHANNEL1), m_infoFeedback, 1361);
        checkForFalse(m_card->SetColorSpaceMatrixSelect(matrix, NTV2_CHANNEL2), m_infoFeedback, 1362);
        if (quad)
        {
            checkForFalse(m_card->SetColorSpaceMatrixSelect(matrix, NTV2_CHANNEL3), m_infoFeedback, 1366);
            checkForFalse(m_card->SetColorSpaceMatrixSelect(matrix, NTV2_CHANNEL4), m_infoFeedback, 1367);
        }
        checkForFalse(m_card->SetColorSpaceRGBBlackRange(0, NTV2_CHANNEL1), m_infoFeedback, 1380);
        checkForFalse(m_card->SetColorSpaceRGBBlackRange(0, NTV2_CHANNEL2), m_infoFeedback, 1381);
        if (quad)
        {
            checkForFalse(m_card->SetColorSpaceRGBBlackRange(0, NTV2_CHANNEL3), m_infoFeedback, 1385);
            checkForFalse(m_card->SetColorSpaceRGBBlackRange(0, NTV2_CHANNEL4), m_infoFeedback, 1386);
        }
    }
    m_width = video.width;
    m_height = video.height;
    // The fraction is cut off, not rounded: 59.94 Hz is stored as 59.
    m_frameRate = int(video.hz);
}

// Picks one of six routings, by wire colour first and then by quad, stereo or mono. The quad flags
// and m_stereo must be final by now.
void KonaVideoDevice::route(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data)
{
    const bool quad = m_quad4K || m_quad8K;
    if (data.flags & RGBOnWire)
    {
        if (quad)
            routeQuadRGB(standard, video, data);
        else if (m_stereo)
            routeStereoRGB(standard, video, data);
        else
            routeMonoRGB(standard, video, data);
    }
    else
    {
        if (quad)
            routeQuadYUV(standard, video, data);
        else if (m_stereo)
            routeStereoYUV(standard, video, data);
        else
            routeMonoYUV(standard, video, data);
    }
}

// Sizes describe the picture as OpenGL delivers it, from the data format's iformat rather than the
// board's frame buffer format. With 4-byte pixels, 1920x1080 gives rows of 7680 bytes and frames
// of 8294400.
void KonaVideoDevice::setSizesAndReadFormats()
{
    const size_t pixelSize = pixelSizeInBytes(m_currentData.iformat);
    m_frameBytes = pixelSize * size_t(m_width) * size_t(m_height);
    m_rowBytes = pixelSize * size_t(m_width);
    if (m_infoFeedback)
        std::cout << "INFO: " << m_width << "x" << m_height << "@" << m_frameRate << ", "
                  << NTV2VideoFormatToString(m_currentVideo.format, false) << ", "
                  << NTV2FrameBufferFormatToString(m_currentData.format, false) << std::endl;
    m_glInternalFormat = ZolGLF::internalFormatFromDataFormat(m_currentData.iformat);
    const std::pair<GLenum, GLenum> read = ZolGLF::textureFormatFromDataFormat(m_currentData.iformat);
    m_glReadFormat = read.first;
    // The board's 10-bit RGB has its two spare bits at the top.
    m_glReadType = read.second == GL_UNSIGNED_INT_10_10_10_2 ? GL_UNSIGNED_INT_2_10_10_10_REV : read.second;
}

// Builds one VideoChannel per eye, each with buffers for the whole ring, and configures the
// matching audio system. Needs m_frameBytes, so it follows setSizesAndReadFormats.
void KonaVideoDevice::createChannelsAndAudio()
{
    // Clearing first means a repeated call replaces the channels instead of adding to them.
    destroyChannels();
    if (m_channels.empty()) failOpen();
    // This counts pictures, not frame stores: a mono quad set-up has four entries in m_channels
    // but gets one VideoChannel, on the first of them.
    const size_t count = m_stereo && m_channels.size() >= 2 ? 2 : 1;
    const ZolApp::VideoDevice::AudioFormat audio = audioFormats()[m_audioFormatIndex];
    const size_t k = audio.numChannels;
    for (size_t i = 0; i < count; ++i)
    {
        const NTV2Channel c = m_channels[i];
        m_videoChannels.push_back(std::make_unique<VideoChannel>(c, m_frameBytes, m_ringSize));
        const NTV2AudioSystem system = NTV2AudioSystem(c);
        // Rounds the channel count up to a size set here: 2 becomes 6, 8 stays 8, and 10 becomes
        // 16.
        m_card->SetNumberAudioChannels(k > 8 ? 16 : k > 6 ? 8 : 6, system);
        // 96 kHz needs both board support and a format of exactly that rate; every other case runs
        // at 48 kHz.
        m_card->SetAudioRate(m_canDoAudio96K && audio.hz == 96000.0 ? NTV2_AUDIO_96K : NTV2_AUDIO_48K, system);
        m_card->SetAudioBufferSize(NTV2_AUDIO_BUFFER_BIG, system);
        m_card->SetSDIOutputAudioSystem(c, system);
        m_card->SetSDIOutputDS2AudioSystem(c, system);
        m_card->SetAudioLoopBack(NTV2_AUDIO_LOOPBACK_OFF, system);
        m_videoChannels.back()->transfer.SetFrameBufferFormat(m_currentData.format);
    }
}

// Leaves the channels initialised but not started, with m_autoCirculateStarted false. Channels
// still running from before are stopped first, since they are about to be given new frame ranges.
void KonaVideoDevice::initAutoCirculate()
{
    if (m_autoCirculateStarted)
    {
        for (const auto& channel : m_videoChannels) m_card->AutoCirculateStop(channel->channel, false);
        m_autoCirculateStarted = false;
    }
    bool failed = false;
    // Goes through all channels even after a failure, so a verbose log names each one that was
    // refused before opening is abandoned.
    for (size_t k = 0; k < m_videoChannels.size(); ++k)
    {
        const bool ok = initChannelForOutput(k);
        if (!ok && m_infoFeedback)
            std::cout << "ERROR: AutoCirculateInitForOutput #" << k << " failed " << m_videoChannels[k]->channel
                      << std::endl;
        // Any channel left uninitialised would never play.
        failed = failed || !ok;
    }
    if (failed) failOpen();
    checkForFalse(m_card->AutoCirculateFlush(NTV2_CHANNEL1, false), m_infoFeedback, 1554);
    if (m_stereo) checkForFalse(m_card->AutoCirculateFlush(NTV2_CHANNEL2, false), m_infoFeedback, 1558);
}

// Gives channel k its own block of board frames so that the rings do not overlap: with a ring of
// 4, channel 0 gets frames 0 to 3 and channel 1 gets 4 to 7. Without audio output the invalid
// audio system is passed, so the channel carries no sound.
bool KonaVideoDevice::initChannelForOutput(size_t k) const
{
    const bool audioOut = (capabilities() & AudioOutput) && audioOutputEnabled();
    const UWord ring = UWord(m_ringSize);
    return m_card->AutoCirculateInitForOutput(m_videoChannels[k]->channel, ring,
                                              audioOut ? NTV2AudioSystem(k) : NTV2_AUDIOSYSTEM_INVALID, 0, 1,
                                              UWord(ring * k), UWord(ring * (k + 1) - 1));
}

// Undoes a partial opening and always throws, so callers need no return after it. It copes with a
// card that was never created or did not open, skipping the board calls in that case.
void KonaVideoDevice::failOpen()
{
    if (m_card && m_card->IsOpen())
    {
        m_card->AutoCirculateStop(NTV2_CHANNEL1, false);
        m_card->AutoCirculateStop(NTV2_CHANNEL2, false);
        // Routing set up outside this program, as in ControlPanelMode, is left standing.
        if (m_operationMode == NormalMode) m_card->ClearRouting();
        // Hand the board back as found rather than held with our tasks.
        if (m_acquired)
        {
            // The task mode is restored while the stream is still held; after the release another
            // application may take the board.
            m_card->SetEveryFrameServices(m_savedTaskMode);
            m_card->ReleaseStreamForApplication(m_applicationCode, ZolUtil::processID());
            m_acquired = false;
        }
    }
    destroyChannels();
    m_card.reset();
    // Lets a later open() try again; left true, it would make open() return at once.
    m_deviceOpen = false;
    throw ZolExc::Exception(("Failed to open AJA video device " + name()).c_str());
}

void KonaVideoDevice::destroyChannels()
{
    m_videoChannels.clear();
}

void KonaVideoDevice::close()
{
    if (m_deviceOpen)
    {
        // Comes first, while the card and the channels still exist.
        unbind();
        if (m_operationMode == NormalMode)
        {
            for (UWord output = 0; output <= 4; ++output) m_card->SetSDIOutRGBLevelAConversion(output, false);
            m_card->ClearRouting();
        }
        // A board used without acquisition was never switched to another task mode, so there is
        // nothing to restore or release.
        if (m_acquired)
        {
            m_card->SetEveryFrameServices(m_savedTaskMode);
            m_card->ReleaseStreamForApplication(m_applicationCode, ZolUtil::processID());
            m_acquired = false;
        }
        destroyChannels();
        m_deviceOpen = false;
        m_card.reset();
    }
    // Runs even when the device was not open, so the base class gets its close call in either
    // case.
    GLBindableVideoDevice::close();
}

} // namespace AjaOutput
