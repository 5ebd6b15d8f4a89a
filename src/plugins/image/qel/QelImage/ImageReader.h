#ifndef QELIMAGE_IMAGEREADER_H
#define QELIMAGE_IMAGEREADER_H

#include <Qel/Reader.h>
#include <ZolFB/FrameBufferIO.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace ZolFB {

// Builds frame buffers from the image objects of a typed-property file while
// the library parses it: one buffer per object of protocol "image" (the
// caller's buffer at the same index, or a new one appended), one chained plane
// per plane component. The whole parse runs in the constructor.
class ImageReader : public Qel::Reader
{
  public:
    using StringVector = std::vector<std::string>;

    struct Plane
    {
        FrameBuffer* fb = nullptr;
        std::vector<int> size;
        StringVector channels;
        std::string encoding;
        std::string codec;
        std::string role;
        float pixelAspectRatio = 0.0f;
        int orientation = 0;
        int bitdepth = 0;
        int scanlinePadding = 0;
        int extraScanlines = 0;
        int dataType = FrameBuffer::UNSET;
    };

    // An attribute read for an image, and where its values land.
    struct Attribute
    {
        std::unique_ptr<FBAttribute> attribute;
        void* storage = nullptr; // null: string ids, taken in dataRead
        size_t bytes = 0;
        bool isBool = false;
        unsigned char boolByte = 0;
    };

    struct Image
    {
        FrameBuffer* fb = nullptr;
        std::deque<Attribute> attributes;
        std::string name;
        std::vector<int> size;
        std::vector<int> dataWindowOrigin;
        std::vector<int> dataWindowSize;
        StringVector planeNames;
        std::deque<Plane> planes;
        float pixelAspectRatio = 0.0f;
    };

    ImageReader(FrameBufferIO::FrameBufferVector& fbs, std::istream& stream, const std::string& name,
                bool headerOnly);
    ImageReader(FrameBufferIO::FrameBufferVector& fbs, const void* data, size_t size, const std::string& name,
                bool headerOnly);

    struct FreeBlock
    {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    // A block of std::malloc memory, freed with std::free.
    using Block = std::unique_ptr<unsigned char, FreeBlock>;
    // Over a whole file's bytes that the reader owns: a file with one plane
    // keeps its pixels where the block holds them, and the plane owns the block.
    ImageReader(FrameBufferIO::FrameBufferVector& fbs, Block block, size_t size, const std::string& name);

    const std::deque<Image>& images() const { return m_images; }
    // After a failed parse: deletes the buffers this reader appended to the
    // caller's vector and throws IOException naming the file and the reason.
    void throwIfFailed();

    Reply object(const std::string& name, const std::string& protocol, unsigned protocolVersion,
                 const ObjectInfo& info) override;
    Reply component(const std::string& name, const std::string& interpretation, const ComponentInfo& info) override;
    Reply property(const std::string& name, const std::string& interpretation, const PropertyInfo& info) override;
    void* data(const PropertyInfo& info, size_t bytes) override;
    void dataRead(const PropertyInfo& info) override;

  private:
    void finishOpen(bool opened);
    void copyAttrs();
    // Runs a callback's work; an exception fails the parse with its text instead of leaving the library.
    template <typename Work> auto guarded(Work work) -> decltype(work());

    void enter(const PropertyInfo& info);
    Reply acceptObject(const std::string& name, const std::string& protocol);
    Reply acceptComponent(const std::string& interpretation, const ComponentInfo& info);
    Reply acceptProperty(const std::string& name, const std::string& interpretation, const PropertyInfo& info);
    void* attributeData(const PropertyInfo& info, size_t bytes);
    void* geometryData(Image& image, const PropertyInfo& info, size_t bytes);
    void* planeData(Plane& plane, const PropertyInfo& info, size_t bytes);
    void* pixelData(Plane& plane, const PropertyInfo& info, size_t bytes);
    // Where the block lets a plane's pixels stay, or null.
    unsigned char* pixelsInBlock(const PropertyInfo& info);
    void* stringIds(size_t bytes);
    void geometryRead(Image& image, const PropertyInfo& info);
    void planeRead(Plane& plane, const PropertyInfo& info);
    StringVector strings();
    Image& imageOf(const PropertyInfo& info);

    FrameBufferIO::FrameBufferVector& m_fbs;
    size_t m_initialCount;
    bool m_headerOnly;
    bool m_opened = false;
    std::vector<std::uint32_t> m_stringIds;
    bool m_inAttributes = false;
    bool m_inGeometry = false;
    bool m_inPlane = false;
    std::string m_propertyName;
    std::string m_propertyInterpretation;
    std::deque<Image> m_images;
    size_t m_planeCount = 0;
    Block m_block;
    unsigned char* m_blockStart = nullptr;
};

} // namespace ZolFB

#endif
