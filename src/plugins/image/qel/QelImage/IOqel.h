#ifndef QELIMAGE_IOQEL_H
#define QELIMAGE_IOQEL_H

#include <ZolFB/StreamingFrameBufferIO.h>

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace Qel {
class Writer;
}

namespace ZolFB {

// Images stored in typed-property files: each frame buffer is one object of
// protocol "image" holding its geometry, its attributes and one component per
// plane with the plane's shape and pixels as they lie in memory.
class IOqel : public StreamingFrameBufferIO
{
  public:
    // One frame buffer being written.
    struct WriteState
    {
        size_t index = 0;
        std::string name;
        const FrameBuffer* fb = nullptr;
        std::vector<std::string> planeNames;
        std::vector<const FrameBuffer*> planes; // the first is fb
    };

    IOqel(IOType ioMethod, size_t ioSize, int ioMaxAsync);

    std::string about() const override;
    // Reads the whole file through the host's file stream and parses it as
    // readImageInMemory does, keeping the pixels of a one-plane file in the
    // stream's memory.
    void readImages(FrameBufferVector& fbs, const std::string& path, const ReadRequest& request) const override;
    void writeImages(const ConstFrameBufferVector& fbs, const std::string& path,
                     const WriteRequest& request) const override;
    // Describes the first image object; a file that cannot be opened leaves `info` unchanged.
    void getImageInfo(const std::string& path, FBInfo& info) const override;

    // Writes every frame buffer as one image object, in the binary form.
    virtual void writeImageStream(const ConstFrameBufferVector& fbs, std::ostream& stream,
                                  const WriteRequest& request) const;
    // Binary or text form. Each read appends a buffer per image object beyond
    // those already in `fbs`, or throws IOException (naming `path` and the
    // reason) with the buffers it appended deleted.
    virtual void readImageStream(FrameBufferVector& fbs, std::istream& stream, const std::string& path,
                                 const ReadRequest& request) const;
    // Binary form only.
    virtual void readImageInMemory(FrameBufferVector& fbs, const void* data, size_t size, const std::string& path,
                                   const ReadRequest& request) const;

    void declareOneImageStream(Qel::Writer& writer, WriteState& state, const WriteRequest& request) const;
    void writeOneImageStream(Qel::Writer& writer, WriteState& state, std::ostream& stream,
                             const WriteRequest& request) const;
};

} // namespace ZolFB

#endif
