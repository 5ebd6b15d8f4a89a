/*
 * Provides video frames with their own pixel memory, a metadata store and an optional provider for
 * one further interface. The application fills a frame and sets metadata through the extension
 * object QueryInterface gives; playback later reads both from its driver thread, so pixels and
 * metadata each have a mutex. Frames enter a shared list when constructed and leave it when
 * destroyed, which is how liveVideoFrames finds them.
 */
#include "VideoFrame.h"

#include "Counted.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace DeckLinkStandIn {

long rowBytesFor(BMDPixelFormat pixelFormat, long width)
{
    switch (pixelFormat)
    {
    case bmdFormat8BitYUV: return 2 * width;
    // Rounds up to whole groups: a width of 1280 needs 27 groups, 3456 bytes, although the last
    // one is only partly filled.
    case bmdFormat10BitYUV: return (width + 47) / 48 * 128; // 48 pixels in 128 bytes
    case bmdFormat8BitBGRA:
    case bmdFormat10BitRGBXLE: return 4 * width;
    // A width of 1920 gives 240 groups and 8640 bytes; 1921 would already need 241.
    case bmdFormat12BitRGBLE: return (width + 7) / 8 * 36; // 8 pixels in 36 bytes
    // Marks a format without a known layout; callers must check for it before using the value as a
    // size.
    default: return -1;
    }
}

namespace {

// Guards the list below, which constructors, destructors and liveVideoFrames use from different
// threads.
std::mutex framesMutex;
// Every frame alive, oldest first.
std::vector<IDeckLinkMutableVideoFrame*> frames;

// The metadata values a frame carries, set from one thread and played from another.
class FrameMetadata
{
  public:
    void set(uint32_t id, double value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Setting an identifier again replaces its earlier value.
        m_values[id] = value;
    }
    std::map<uint32_t, double> values() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy, so the reader can go through it without the lock while new values are
        // set.
        return m_values;
    }

  private:
    mutable std::mutex m_mutex;
    std::map<uint32_t, double> m_values;
};

// Values set on a frame are logged: "IDeckLinkVideoFrameMutableMetadataExtensions::SetFloat(id,value)",
// the identifier in hexadecimal, and kept with the frame. Holds a reference on its frame.
class MetadataExtensions : public Counted<IDeckLinkVideoFrameMutableMetadataExtensions>
{
  public:
    MetadataExtensions(std::shared_ptr<BoardState> board, IDeckLinkVideoFrame* frame,
                       std::shared_ptr<FrameMetadata> metadata)
        : Counted("IDeckLinkVideoFrameMutableMetadataExtensions", IID_IDeckLinkVideoFrameMutableMetadataExtensions),
          m_board(std::move(board)), m_frame(frame), m_metadata(std::move(metadata))
    {
        m_frame->AddRef();
    }
    ~MetadataExtensions() override { m_frame->Release(); }

    HRESULT SetInt(BMDDeckLinkFrameMetadataID id, int64_t value) override
    {
        const HRESULT result =
            m_board->result("IDeckLinkVideoFrameMutableMetadataExtensions::SetInt", S_OK, arguments(id, value));
        // A refused call leaves the stored values as they were. Integers share the map with
        // floats, and as doubles they are exact up to 2^53.
        if (result == S_OK) m_metadata->set(id, double(value));
        return result;
    }
    HRESULT SetFloat(BMDDeckLinkFrameMetadataID id, double value) override
    {
        const HRESULT result =
            m_board->result("IDeckLinkVideoFrameMutableMetadataExtensions::SetFloat", S_OK, arguments(id, value));
        if (result == S_OK) m_metadata->set(id, value);
        return result;
    }

  private:
    template <class Value> static std::string arguments(uint32_t id, Value value)
    {
        std::ostringstream text;
        // Switches back to decimal after the identifier, or an integer value would also print in
        // hexadecimal: identifier 255 with value 16 gives "(ff,16)". Floats print with the
        // stream's default six significant digits, while the stored value keeps full precision.
        text << "(" << std::hex << id << "," << std::dec << value << ")";
        return text.str();
    }

    const std::shared_ptr<BoardState> m_board;
    IDeckLinkVideoFrame* const m_frame;
    const std::shared_ptr<FrameMetadata> m_metadata;
};

// Both bases derive from IUnknown, so one object is reached through two interface pointers but has
// a single reference count, the one in Counted.
class VideoFrame : public Counted<IDeckLinkMutableVideoFrame>, public IDeckLinkVideoBuffer
{
  public:
    VideoFrame(std::shared_ptr<BoardState> board, long width, long height, long rowBytes, BMDPixelFormat pixelFormat,
               BMDFrameFlags flags)
        : Counted("IDeckLinkMutableVideoFrame", IID_IDeckLinkMutableVideoFrame), m_board(std::move(board)),
          m_width(width), m_height(height), m_rowBytes(rowBytes), m_pixelFormat(pixelFormat), m_flags(flags),
          m_bytes(new uint8_t[static_cast<size_t>(rowBytes * height)]())
    {
        // Listed only once all members are set, because liveVideoFrames can hand the pointer to
        // another thread right away.
        const std::lock_guard<std::mutex> lock(framesMutex);
        frames.push_back(this);
    }
    ~VideoFrame() override
    {
        // Released before framesMutex is taken: the provider may hold the last reference to
        // another frame, such as a right eye, whose destructor locks the same mutex.
        if (m_provider) m_provider->Release();
        const std::lock_guard<std::mutex> lock(framesMutex);
        frames.erase(std::find(frames.begin(), frames.end(), this));
    }

    // Also answers as a plain frame, with its pixel memory, with its metadata
    // extensions, and through its interface provider.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // A scripted failure applies to all interfaces, and the caller's pointer is already null
        // by then.
        const HRESULT forced = m_board->result("IDeckLinkMutableVideoFrame::QueryInterface", S_OK);
        if (forced != S_OK) return forced;
        if (iid == IID_IDeckLinkVideoFrame)
        {
            AddRef();
            *out = static_cast<IDeckLinkVideoFrame*>(this);
            return S_OK;
        }
        if (iid == IID_IDeckLinkVideoBuffer)
        {
            AddRef();
            *out = static_cast<IDeckLinkVideoBuffer*>(this);
            return S_OK;
        }
        // Makes a new extension object per query, all sharing this frame's m_metadata, so values
        // set through one show up in the others and in metadata(). It takes its own reference on
        // the frame, hence no AddRef here.
        if (iid == IID_IDeckLinkVideoFrameMutableMetadataExtensions)
        {
            *out = static_cast<IDeckLinkVideoFrameMutableMetadataExtensions*>(new MetadataExtensions(m_board, this, m_metadata));
            return S_OK;
        }
        // Asked only for the one interface it was registered for, and after the built-in ones,
        // which it therefore cannot replace.
        if (m_provider && iid == m_providedInterface) return m_provider->QueryInterface(iid, out);
        return Counted::QueryInterface(iid, out);
    }

    long GetWidth() override { return m_width; }
    long GetHeight() override { return m_height; }
    long GetRowBytes() override { return m_rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return m_pixelFormat; }
    BMDFrameFlags GetFlags() override { return m_flags; }
    HRESULT SetFlags(BMDFrameFlags flags) override
    {
        m_flags = flags;
        return S_OK;
    }
    // Keeps a reference on the provider while it is set.
    HRESULT SetInterfaceProvider(REFIID iid, IUnknown* provider) override
    {
        const HRESULT result = m_board->result("IDeckLinkMutableVideoFrame::SetInterfaceProvider", S_OK);
        if (result != S_OK) return result;
        // The new provider gains its reference before the old one loses its own, so setting the
        // same provider twice keeps it alive. Null removes the provider.
        if (provider) provider->AddRef();
        if (m_provider) m_provider->Release();
        m_provider = provider;
        m_providedInterface = iid;
        return result;
    }

    // Settles both inherited declarations on the one count, so a reference taken through the
    // buffer interface can be released through the frame interface.
    ULONG AddRef() override { return Counted::AddRef(); }
    ULONG Release() override { return Counted::Release(); }
    HRESULT GetBytes(void** buffer) override { return bytes(buffer); }
    HRESULT StartAccess(BMDBufferAccessFlags) override { return startAccess(); }
    HRESULT EndAccess(BMDBufferAccessFlags) override { return endAccess(); }

    std::map<uint32_t, double> metadata() const { return m_metadata->values(); }

  private:
    const std::shared_ptr<BoardState> m_board;
    // The pixel memory: one side (the plug-in or the driver) at a time, between
    // StartAccess and EndAccess.
    HRESULT bytes(void** buffer)
    {
        if (!buffer) return E_INVALIDARG;
        *buffer = m_bytes.get();
        return S_OK;
    }
    // Blocks without a time limit while the other side has access. The access flags are ignored,
    // so two readers also exclude each other. The thread that starts access must be the one to end
    // it, and must not start it twice in a row.
    HRESULT startAccess()
    {
        m_access.lock();
        return S_OK;
    }
    HRESULT endAccess()
    {
        m_access.unlock();
        return S_OK;
    }

    std::mutex m_access;
    // Shared with the extension objects handed out by QueryInterface.
    const std::shared_ptr<FrameMetadata> m_metadata = std::make_shared<FrameMetadata>();
    const long m_width;
    const long m_height;
    const long m_rowBytes;
    const BMDPixelFormat m_pixelFormat;
    BMDFrameFlags m_flags;
    const std::unique_ptr<uint8_t[]> m_bytes;
    IUnknown* m_provider = nullptr;
    CFUUIDBytes m_providedInterface{};
};

} // namespace

// Neither rowBytes nor height may be negative, as their product sizes the zero-filled pixel
// memory; the -1 of rowBytesFor has to be turned away earlier.
IDeckLinkMutableVideoFrame* makeVideoFrame(std::shared_ptr<BoardState> board, long width, long height,
                                           long rowBytes, BMDPixelFormat pixelFormat, BMDFrameFlags flags)
{
    return new VideoFrame(std::move(board), width, height, rowBytes, pixelFormat, flags);
}

std::map<uint32_t, double> metadataOf(IDeckLinkVideoFrame* frame)
{
    // A frame implemented elsewhere, for instance by the application, fails the cast and counts as
    // having no metadata.
    const auto* ours = dynamic_cast<const VideoFrame*>(frame);
    return ours ? ours->metadata() : std::map<uint32_t, double>();
}

std::vector<IDeckLinkMutableVideoFrame*> liveVideoFrames()
{
    const std::lock_guard<std::mutex> lock(framesMutex);
    // The references are added and the list copied under the same lock, so the result matches the
    // frames that were referenced.
    for (IDeckLinkMutableVideoFrame* frame : frames) frame->AddRef();
    return frames;
}

} // namespace DeckLinkStandIn
