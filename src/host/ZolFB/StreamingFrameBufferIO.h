#ifndef ZOLFB_STREAMINGFRAMEBUFFERIO_H
#define ZOLFB_STREAMINGFRAMEBUFFERIO_H

#include <ZolFB/FrameBufferIO.h>
#include <cstddef>

namespace ZolFB {

// The base of plug-ins that read through the host's file stream. Keeps the
// three I/O settings, also reachable as the int attributes "ioMethod",
// "ioSize" and "ioMaxAsync" (see helpText).
class StreamingFrameBufferIO : public FrameBufferIO
{
  public:
    // How the file stream reads; the stream type is the method minus 1 (0 for 0).
    enum IOType
    {
        StandardIO = 0,
        BufferedIO = 1,
        UnbufferedIO = 2,
        MemoryMappedIO = 3
    };

    StreamingFrameBufferIO(const std::string& identifier, const std::string& sortKey,
                           IOType ioMethod = StandardIO, size_t ioSize = 61440, int ioMaxAsync = 16);

    IOType ioMethod() const { return m_ioMethod; }
    size_t ioSize() const { return m_ioSize; }
    int ioMaxAsync() const { return m_ioMaxAsync; }
    void setIOMethod(IOType method) { m_ioMethod = method; }
    void setIOSize(size_t size) { m_ioSize = size; }
    void setIOMaxAsync(int maxAsync) { m_ioMaxAsync = maxAsync; }

    // "I/O Method", "I/O Max async read size", "I/O Max ASync Requests"; "" for other names.
    static std::string helpText(const std::string& attributeName);

    // "ioMethod", "ioSize" (clamped to int), "ioMaxAsync"; other names go to the base.
    int getIntAttribute(const std::string& name) const override;
    // A negative "ioSize" is refused (ZolFB::Exception).
    void setIntAttribute(const std::string& name, int value) override;

  private:
    IOType m_ioMethod;
    size_t m_ioSize;
    int m_ioMaxAsync;
};

} // namespace ZolFB

#endif
