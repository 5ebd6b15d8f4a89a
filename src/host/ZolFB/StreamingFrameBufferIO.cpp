/*
 * Serves the three I/O settings by name and hands every other attribute to FrameBufferIO. The
 * getter, the setter and helpText each compare the same literal names, so renaming or adding a
 * setting means changing all three.
 */
#include <ZolExc/Throw.h>
#include <ZolFB/StreamingFrameBufferIO.h>
#include <climits>

namespace ZolFB {

StreamingFrameBufferIO::StreamingFrameBufferIO(const std::string& identifier, const std::string& sortKey,
                                               IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : FrameBufferIO(identifier, sortKey), m_ioMethod(ioMethod), m_ioSize(ioSize), m_ioMaxAsync(ioMaxAsync)
{
}

std::string StreamingFrameBufferIO::helpText(const std::string& attributeName)
{
    if (attributeName == "ioMethod") return "I/O Method";
    if (attributeName == "ioSize") return "I/O Max async read size";
    if (attributeName == "ioMaxAsync") return "I/O Max ASync Requests";
    return std::string();
}

int StreamingFrameBufferIO::getIntAttribute(const std::string& name) const
{
    if (name == "ioMethod") return int(m_ioMethod);
    // A size_t can exceed the int this returns; a bare cast could turn 3000000000 into a negative
    // number, so larger sizes read as INT_MAX.
    if (name == "ioSize") return m_ioSize > size_t(INT_MAX) ? INT_MAX : int(m_ioSize);
    if (name == "ioMaxAsync") return m_ioMaxAsync;
    return FrameBufferIO::getIntAttribute(name);
}

void StreamingFrameBufferIO::setIntAttribute(const std::string& name, int value)
{
    if (name == "ioMethod")
        m_ioMethod = IOType(value);
    else if (name == "ioSize")
    {
        // Checked before the cast, which would turn -1 into the largest size_t.
        if (value < 0) ZolExc::throwWith<Exception>(identifier(), ": ioSize must not be negative (", value, ")");
        m_ioSize = size_t(value);
    }
    else if (name == "ioMaxAsync")
        m_ioMaxAsync = value;
    else
        FrameBufferIO::setIntAttribute(name, value);
}

} // namespace ZolFB
