/*
 * Supplies the default behaviour of an image plug-in: a table of file types, named option values,
 * and single-image and multi-image operations that are each written in terms of the other. A
 * plug-in needs to override only one operation of each pair, because the base version of the other
 * forwards to it through a virtual call. A thread-local marker for each direction records which
 * object is forwarding, so a call that comes back to the base code of the same object ends in an
 * exception.
 */
#include <ZolExc/Throw.h>
#include <ZolFB/FrameBufferIO.h>
#include <algorithm>
#include <cctype>
#include <memory>

namespace ZolFB {

namespace {

std::string lowerCase(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Set while a base operation forwards to its partner on this thread, so that a
// plug-in that overrides neither gets an exception instead of endless recursion.
thread_local const FrameBufferIO* g_forwardingRead = nullptr;
thread_local const FrameBufferIO* g_forwardingWrite = nullptr;

// Marks an object as forwarding for the length of a scope. With neither read operation overridden,
// readImage sets the slot, the base readImages finds its own object there and throws, and the
// outer guard then restores the slot during unwinding.
class ForwardGuard
{
  public:
    ForwardGuard(const FrameBufferIO*& slot, const FrameBufferIO* io, const char* what) : m_slot(slot)
    {
        // Must come before the slot is changed: when a constructor throws, its destructor does not
        // run, so nothing would undo the change.
        if (slot == io) ZolExc::throwWith<UnsupportedException>(io->identifier(), ": ", what, " is not supported");
        // Saving the old value lets one plug-in call another while forwarding; the outer object's
        // mark returns when the inner guard ends.
        m_previous = slot;
        slot = io;
    }
    ~ForwardGuard() { m_slot = m_previous; }

  private:
    const FrameBufferIO*& m_slot;
    const FrameBufferIO* m_previous = nullptr;
};

} // namespace

FrameBufferIO::FrameBufferIO(const std::string& identifier, const std::string& sortKey)
    : m_identifier(identifier), m_sortKey(sortKey)
{
}

FrameBufferIO::~FrameBufferIO() = default;

void FrameBufferIO::addType(const std::string& extension, const std::string& description,
                            unsigned int capabilities)
{
    addType(extension, description, capabilities, StringPairVector(), StringPairVector(), StringPairVector());
}

void FrameBufferIO::addType(const std::string& extension, const std::string& description,
                            unsigned int capabilities, const StringPairVector& codecs)
{
    addType(extension, description, capabilities, codecs, StringPairVector(), StringPairVector());
}

void FrameBufferIO::addType(const std::string& extension, const std::string& description,
                            unsigned int capabilities, const StringPairVector& codecs,
                            const StringPairVector& encodeParameters, const StringPairVector& decodeParameters)
{
    // Duplicates are not checked; findType returns the earliest match. Adding a type may move the
    // vector's storage, which invalidates pointers findType returned earlier.
    m_fileTypes.push_back({extension, description, capabilities, codecs, encodeParameters, decodeParameters});
}

const FrameBufferIO::FileType* FrameBufferIO::findType(const std::string& extension,
                                                       unsigned int capabilities) const
{
    const std::string wanted = lowerCase(extension);
    // One shared bit is enough: a type with 0xC (read and write) matches a request for 0x4. A mask
    // of 0 matches nothing.
    for (const FileType& type : m_fileTypes)
        if ((type.capabilities & capabilities) != 0 && lowerCase(type.extension) == wanted) return &type;
    return nullptr;
}

std::string FrameBufferIO::about() const
{
    return m_identifier;
}

void FrameBufferIO::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const
{
    ForwardGuard guard(g_forwardingRead, this, "reading");
    FrameBufferVector fbs;
    // Deletes the buffers on every way out, including when readImages throws after appending some.
    // It is declared after the list, so it is destroyed first, while the list still exists.
    struct Owner
    {
        FrameBufferVector& list;
        ~Owner()
        {
            for (FrameBuffer* f : list) delete f;
        }
    } owner{fbs};
    readImages(fbs, path, request);
    if (fbs.empty() || !fbs.front()) ZolExc::throwWith<IOException>(identifier(), ": no image read from ", path);
    fb.copyFrom(fbs.front());
}

void FrameBufferIO::readImages(FrameBufferVector& fbs, const std::string& path, const ReadRequest& request) const
{
    ForwardGuard guard(g_forwardingRead, this, "reading");
    // Holds the new buffer so that it is freed if readImage throws; the list receives it only
    // after a successful read.
    std::unique_ptr<FrameBuffer> fb(new FrameBuffer);
    readImage(*fb, path, request);
    fbs.push_back(fb.release());
}

void FrameBufferIO::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const
{
    ForwardGuard guard(g_forwardingWrite, this, "writing");
    writeImages(ConstFrameBufferVector{&fb}, path, request);
}

void FrameBufferIO::writeImages(const ConstFrameBufferVector& fbs, const std::string& path,
                                const WriteRequest& request) const
{
    ForwardGuard guard(g_forwardingWrite, this, "writing");
    if (fbs.empty() || !fbs.front()) ZolExc::throwWith<Exception>(identifier(), ": nothing to write to ", path);
    writeImage(*fbs.front(), path, request);
}

void FrameBufferIO::getImageInfo(const std::string& path, FBInfo&) const
{
    ZolExc::throwWith<UnsupportedException>(identifier(), ": no image information for ", path);
}

bool FrameBufferIO::getBoolAttribute(const std::string& name) const
{
    return m_values.get<bool>(name);
}

void FrameBufferIO::setBoolAttribute(const std::string& name, bool value)
{
    m_values.set<bool>(name, value);
}

int FrameBufferIO::getIntAttribute(const std::string& name) const
{
    return m_values.get<int>(name);
}

void FrameBufferIO::setIntAttribute(const std::string& name, int value)
{
    m_values.set<int>(name, value);
}

std::string FrameBufferIO::getStringAttribute(const std::string& name) const
{
    return m_values.get<std::string>(name);
}

void FrameBufferIO::setStringAttribute(const std::string& name, const std::string& value)
{
    m_values.set<std::string>(name, value);
}

double FrameBufferIO::getDoubleAttribute(const std::string& name) const
{
    return m_values.get<double>(name);
}

void FrameBufferIO::setDoubleAttribute(const std::string& name, double value) const
{
    m_values.set<double>(name, value);
}

} // namespace ZolFB
