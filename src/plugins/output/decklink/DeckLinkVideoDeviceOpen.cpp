/*
 * Brings the board from the host's choices to a running output and takes it down again. open
 * checks the options first, then configures the board, reads the mode's size and rate, enables
 * output, builds the frame ring and starts the run. Each step uses what the earlier ones stored,
 * so the order has to stay. m_isOpen is set last: if a step throws, transfers still do nothing and
 * close returns at once, and any frames already made wait for the next open or the destructor.
 */
#include "DeckLinkVideoDevice.h"

#include "DeckLinkOptions.h"
#include "DeckLinkOwned.h"

#include <ZolExc/Throw.h>
#include <ZolGLF/GLFormats.h>

#include <iostream>
#include <stdexcept>
#include <tuple>

namespace BmdOutput {

bool DeckLinkVideoDevice::m_infoFeedback = false;

// Keeps the table's order, so an index into the result counts only the formats the board accepts
// for this mode and transport.
std::vector<DeckLinkDataFormat> DeckLinkVideoDevice::dataFormatsFor(BMDDisplayMode mode) const
{
    std::vector<DeckLinkDataFormat> formats;
    for (const DeckLinkDataFormat& data : dataFormats)
        if (supports(mode, data.pixelFormat, getBmdSupportedVideoModeFlag(m_video4KTransport)))
            formats.push_back(data);
    return formats;
}

void DeckLinkVideoDevice::open(const std::vector<std::string>& args)
{
    const DeckLinkOptions options = readDeckLinkOptions(args);
    m_infoFeedback = options.verbose;
    std::cout << "INFO: ringbuffer size " << options.ringBufferSize << std::endl;
    m_usePBO = !options.basicReadback;
    std::cout << (m_usePBO ? "INFO: using PBOs with immediate copy" : "INFO: using basic readback") << std::endl;
    // Text that cannot be parsed does not stop the open; it only turns the metadata off.
    readHDRMetadata(options.hdrMetadata);

    if (m_videoFormats.empty()) ZolExc::throwWith("BlackMagic: ", name(), " offers no video format");
    const DeckLinkVideoFormat& video = m_videoFormats.at(m_videoFormat);
    m_dataFormats = dataFormatsFor(video.displayMode);
    // The host's index may come from the list of another mode or transport.
    if (m_dataFormat >= m_dataFormats.size())
        ZolExc::throwWith("BlackMagic: data format ", m_dataFormat, " is not one of the ", m_dataFormats.size(),
                          " the board offers for ", video.description);
    const DeckLinkDataFormat data = m_dataFormats[m_dataFormat];
    const bool stereo = isStereoFormat(data);
    // A negative size would ask for about 2^64 frames; mono playback needs two
    // frames, one shown while the next is filled.
    const int smallestRing = stereo ? 1 : 2;
    // A size of 1 passes for stereo, where it makes one pair of frames, but is refused for mono.
    if (options.ringBufferSize < smallestRing)
        ZolExc::throwWith("BlackMagic: ring-buffer-size ", options.ringBufferSize, " is too small (at least ",
                          smallestRing, stereo ? " for stereo)" : " for mono)");
    m_ringBufferSize = static_cast<size_t>(options.ringBufferSize);

    configureBoard();
    std::tie(m_glFormat, m_glType) = ZolGLF::textureFormatFromDataFormat(data.internalFormat);
    m_stereo = stereo;
    // Stereo needs a board frame for each eye, so a ring size of 5 makes 10 frames.
    m_outputRingSize = m_ringBufferSize * (stereo ? 2 : 1);
    readDisplayMode(video.displayMode);
    const HRESULT rgb444 = m_configuration->SetFlag(bmdDeckLinkConfig444SDIVideoOutput, data.rgb444);
    // Boards without the setting still open.
    if (rgb444 != S_OK && rgb444 != E_NOTIMPL) ZolExc::throwWith("BMD: Failed to set 444 SDI output\n");
    if (m_outputDevice->EnableVideoOutput(video.displayMode, stereo ? BMDVideoOutputFlags(bmdVideoOutputDualStream3D) : 0u) != S_OK)
        ZolExc::throwWith("Cannot enable video output on DeckLink.");
    makeFrameRing(data);
    // Has to follow makeFrameRing, since it pairs neighbours in the ring while they are still in
    // the order they were made.
    if (stereo) pairStereoFrames();
    startRun();
    m_isOpen = true;
}

void DeckLinkVideoDevice::configureBoard()
{
    if (m_configuration->SetInt(bmdDeckLinkConfigVideoOutputIdleOperation, bmdIdleVideoOutputBlack) != S_OK)
        ZolExc::throwWith("Cannot set decklink configuration\n");
    // Three states: -1 leaves the board's split setting untouched, 0 switches the square split off
    // and 1 switches it on.
    int squareDivision = -1;
    const uint32_t link = getBmdLinkConfiguration(m_video4KTransport, squareDivision);
    if (m_configuration->SetInt(bmdDeckLinkConfigSDIOutputLinkConfiguration, link) != S_OK)
        ZolExc::throwWith("Cannot set decklink SDI Output Link Configuration to ",
                          m_video4KTransport < numVideo4KTransportRows ? video4KTransports[m_video4KTransport] : "");
    if (squareDivision >= 0 &&
        m_configuration->SetFlag(bmdDeckLinkConfigQuadLinkSDIVideoOutputSquareDivisionSplit, squareDivision == 1) !=
            S_OK)
        ZolExc::throwWith("Cannot set Square Division Quad Split mode\n");
}

void DeckLinkVideoDevice::readDisplayMode(BMDDisplayMode mode)
{
    IDeckLinkDisplayModeIterator* iterator = nullptr;
    if (m_outputDevice->GetDisplayModeIterator(&iterator) != S_OK || !iterator)
        ZolExc::throwWith("Cannot get display mode iterator.");
    const Owned<IDeckLinkDisplayModeIterator> modes(iterator);
    // The pointer is set back to null each round, so a mode from an earlier round cannot be taken
    // for a new one.
    for (IDeckLinkDisplayMode* found = nullptr; modes->Next(&found) == S_OK && found; found = nullptr)
    {
        // Owns every mode handed out, so the skipped ones are released as well as the match.
        const Owned<IDeckLinkDisplayMode> candidate(found);
        if (found->GetDisplayMode() != mode) continue;
        m_width = static_cast<size_t>(found->GetWidth());
        m_height = static_cast<size_t>(found->GetHeight());
        // The rate is a fraction, time scale over duration: 30000 over 1001 is about 29.97 frames
        // per second. The audio cadence is worked out from the same two numbers, so a zero or
        // negative value is refused below.
        found->GetFrameRate(&m_frameDuration, &m_timeScale);
        if (m_frameDuration <= 0 || m_timeScale <= 0)
            ZolExc::throwWith("BlackMagic: the board gives display mode 0x", std::hex, mode, " no frame rate");
        return;
    }
    // Reached only when the board's list ends without the wanted mode.
    ZolExc::throwWith("Cannot get specified BMDDisplayMode on DeckLink.");
}

void DeckLinkVideoDevice::makeFrameRing(const DeckLinkDataFormat& data)
{
    // Frames left by an open that failed half-way.
    releaseFrameRing();
    const int32_t width = static_cast<int32_t>(m_width);
    for (size_t i = 0; i < m_outputRingSize; ++i)
    {
        int32_t rowBytes = 0;
        if (m_outputDevice->RowBytesForPixelFormat(data.pixelFormat, width, &rowBytes) != S_OK)
            throw std::runtime_error("Cannot get the row bytes for the pixel format");
        IDeckLinkMutableVideoFrame* frame = nullptr;
        // OpenGL gives the bottom row first. The flip flag tells the board so, and the rows can be
        // stored in the order they are read.
        if (m_outputDevice->CreateVideoFrame(width, static_cast<int32_t>(m_height), rowBytes, data.pixelFormat,
                                             bmdFrameFlagFlipVertical, &frame) != S_OK ||
            !frame)
            ZolExc::throwWith("Cannot create video frame on DeckLink.");
        // Stored at once, so if a later frame cannot be made, releaseFrameRing still finds this
        // one.
        m_outputFrames.push_back(frame);
    }
}

// Does nothing on an empty ring, so it can be called again at will. The pairs go together with the
// frames because they are keyed by frame address, and a new frame could be given an old address.
void DeckLinkVideoDevice::releaseFrameRing()
{
    for (IDeckLinkMutableVideoFrame* frame : m_outputFrames) frame->Release();
    m_outputFrames.clear();
    m_stereoProviders.clear();
}

void DeckLinkVideoDevice::close()
{
    // Makes a second close harmless, such as the destructor's after the host's own.
    if (!m_isOpen) return;
    m_isOpen = false;
    // Destroys the pixel buffers, so with PBOs in use the host's OpenGL context must still be
    // current here.
    unbind();
    // The run ends before the ring is released, because scheduling works on the ring's frames.
    stopRun();
    releaseFrameRing();
    GLBindableVideoDevice::close();
}

} // namespace BmdOutput
