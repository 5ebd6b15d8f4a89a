/*
 * Turns a stream of images on standard input into a movie that can be asked for frames while they
 * are still arriving. preloadOpen() parses the source name, finds the image plug-in and starts the
 * worker, which appends to m_cache. imagesAtFrame() hands out a cached image or a placeholder,
 * with m_cacheMutex guarding the cache between the threads. Slot i belongs to frame start + i, so
 * a failed read still takes a slot as long as input remains.
 */
#include "MovieStdinFB.h"

#include "StdinSourceName.h"

#include <ZolAudio/Channels.h>
#include <ZolExc/Throw.h>
#include <ZolFB/GenericIO.h>
#include <ZolUtil/FileStream.h>
#include <ZolUtil/Path.h>
#include <cstring>
#include <exception>
#include <iostream>

namespace ZolMovie {

namespace {

// The description needs a size before an image has arrived; a delivered frame has the size of its
// own image.
const int descriptionWidth = 720;
const int descriptionHeight = 486;
const char* const loadingMarker = "RequestedFrameLoading";

// One line of text: an exception's message without its line breaks.
std::string oneLine(std::string text)
{
    // Breaks become spaces and trailing spaces are dropped, so a message that ends in a line break
    // gets no blank tail.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Shapes `to` as `from` over `from`'s pixels, which it neither copies nor owns.
void sharePixels(ZolFB::FrameBuffer& from, ZolFB::FrameBuffer& to)
{
    to.restructure(from.width(), from.height(), from.depth(), from.numChannels(), from.dataType(), from.pixels(),
                   &from.channelNames(), from.orientation(), false, from.extraScanlines(), from.scanlinePadding(),
                   nullptr, false);
}

} // namespace

MovieStdinFB::MovieStdinFB() : m_worker(new lattix::thread_group(1, 1, nullptr, nullptr, nullptr)) {}

MovieStdinFB::~MovieStdinFB()
{
    // The order matters. The flag comes before the cancel, so the worker finds it set when its
    // read is cut short and leaves without reporting an error. The cache is cleared only after the
    // wait, since the worker may append until then.
    m_stop = true;
    m_stdinCancel.cancel();
    m_worker->control_wait(true, 0.0);
    m_cache.clear();
    m_worker.reset();
}

void MovieStdinFB::preloadOpen(const std::string& path, const ReadRequest& request)
{
    if (ZolUtil::extension(path) != StdinFB::sourceNameExtension)
        ZolExc::throwWith<ZolExc::Exception>("StdFB: Unknown file type \"", path, "\"\n");
    const std::string stem = StdinFB::sourceNameStem(path);
    m_filename = stem;
    m_request = request;
    const std::vector<std::string> items = StdinFB::sourceNameItems(stem);
    if (items.empty()) ZolExc::throwWith<ZolExc::Exception>("StdFB: Badly formed filename \"", stem, "\"\n");

    m_formatName = items[0];
    m_info = MovieInfo();
    m_info.width = m_info.uncropWidth = descriptionWidth;
    m_info.height = m_info.uncropHeight = descriptionHeight;
    m_info.uncropX = m_info.uncropY = 0;
    m_info.pixelAspect = 1.0f;
    m_info.orientation = ZolFB::FrameBuffer::NATURAL;
    m_info.video = true;
    m_info.audio = false;
    m_info.audioSampleRate = 48000.0;
    m_info.audioChannels = ZolAudio::layoutChannels(ZolAudio::Layout(2));

    // Looked up before the worker starts, so an unknown format throws with no thread running and
    // the worker can use the pointer without a test.
    m_imagePlugin = ZolFB::GenericIO::findByExtension(m_formatName, 0xFFFFFFFFu);
    if (!m_imagePlugin) ZolExc::throwWith<ZolExc::Exception>("StdFB: Unknown file type \"", m_formatName, "\"\n");

    StdinFB::FrameSettings settings;
    // Item 0 is the format. A malformed item is reported and leaves its setting as it was, and the
    // last of repeated items wins: "dpx,start=5,start=9" starts at 9.
    for (std::size_t i = 1; i < items.size(); ++i)
        StdinFB::applySettingItem(items[i], settings, std::cerr);
    m_info.start = settings.start;
    m_info.end = settings.end;
    m_info.inc = settings.inc;
    m_info.fps = settings.fps;

    // Has to be the last step: the worker reads m_info and m_imagePlugin without a lock, so both
    // must be complete by now.
    m_worker->dispatch(&MovieStdinFB::cacheFrames, this);
}

void MovieStdinFB::postPreloadOpen(const MovieInfo&, const ReadRequest&) {}

void MovieStdinFB::cacheFrames(void* reader) { static_cast<MovieStdinFB*>(reader)->cacheFrames(); }

void MovieStdinFB::cacheFrames()
{
    // Covers the whole loop, so that cancel() in the destructor can end a read that is blocked on
    // this thread.
    const ZolUtil::ScopedStdinReadCancel cancellable(m_stdinCancel);
    // Counted wide, so a range ending at the largest int still ends.
    for (long long frame = m_info.start; frame <= m_info.end; ++frame)
    {
        if (m_stop) return;
        std::unique_ptr<ZolFB::FrameBuffer> buffer(new ZolFB::FrameBuffer);
        try
        {
            m_imagePlugin->readImage(*buffer, "-", ZolFB::FrameBufferIO::ReadRequest());
        }
        catch (const std::exception& e)
        {
            if (m_stop) return; // the read was ended by the reader going away
            std::cerr << "ERROR: StdinFB: " << oneLine(e.what()) << std::endl;
            // No frame can come any more: the frames left stay placeholders,
            // rather than each taking a slot and a failed read.
            if (ZolUtil::standardInputEnded()) return;
        }
        // Locked only after the read, so a stalled input doesn't hold up imagesAtFrame(). A failed
        // read gets here too and keeps later frames in place: if frame 2 of 1 to 3 fails, frame 3
        // still lands in slot 2.
        const std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_cache.push_back(std::move(buffer));
    }
}

ZolFB::FrameBuffer* MovieStdinFB::arrivedFrame(int frame) const
{
    // Widened before the subtraction, which could overflow an int. With a start of 5, frame 7 is
    // slot 2, and frame 4 gives -1 and so null.
    const long long slot = static_cast<long long>(frame) - m_info.start;
    if (slot < 0 || slot >= static_cast<long long>(m_cache.size())) return nullptr;
    ZolFB::FrameBuffer* cached = m_cache[static_cast<std::size_t>(slot)].get();
    // A width of 0 marks a slot without an image, which is treated like a frame that hasn't
    // arrived.
    return cached->width() != 0 ? cached : nullptr;
}

void MovieStdinFB::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    if (buffers.empty()) buffers.push_back(nullptr);
    buffers.resize(1);
    if (!buffers[0]) buffers[0] = new ZolFB::FrameBuffer;
    ZolFB::FrameBuffer& output = *buffers[0];

    // Held while the frame is served too, because the worker's push_back may move the vector's
    // storage.
    const std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (ZolFB::FrameBuffer* cached = arrivedFrame(request.frame))
    {
        serveCached(*cached, request.frame, output);
        return;
    }
    // Nothing is stored for a placeholder, so asking again for the same frame looks in the cache
    // afresh and gets the image once it is there.
    output.restructure(2, 2, 0, 4, ZolFB::FrameBuffer::UCHAR, nullptr, nullptr, ZolFB::FrameBuffer::NATURAL, true, 0,
                       0, nullptr, false);
    std::memset(output.pixels(), 0, output.planeSize());
    output.attribute<bool>(loadingMarker)->value() = true;
}

void MovieStdinFB::serveCached(ZolFB::FrameBuffer& cached, int frame, ZolFB::FrameBuffer& output) const
{
    // Every plane shares its cached pixels, so a planar image keeps all its channels.
    sharePixels(cached, output);
    // The first plane is `output` itself; the others are appended, and release() passes each to
    // it. Until then the smart pointer frees the plane if shaping it throws.
    for (ZolFB::FrameBuffer* plane = cached.nextPlane(); plane; plane = plane->nextPlane())
    {
        std::unique_ptr<ZolFB::FrameBuffer> shared(new ZolFB::FrameBuffer);
        sharePixels(*plane, *shared);
        output.appendPlane(shared.release());
    }
    output.setIdentifier("");
    output.idstream() << m_filename << ':' << frame;
    // A Progress value becomes a third part of the id: frame 7 of "dpx,start=5" at 40 gives
    // "dpx,start=5:7:40".
    if (cached.hasAttribute("Progress")) output.idstream() << ':' << cached.attribute<int>("Progress")->value();
    // The buffer may have been a placeholder before: it is not one now.
    output.deleteAttribute(loadingMarker);
    cached.copyAttributesTo(&output);
}

void MovieStdinFB::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    // Replaces the list with one id and doesn't consult the cache, so it also answers for frames
    // that haven't arrived.
    ids.assign(1, m_filename + ":" + std::to_string(request.frame));
}

} // namespace ZolMovie
