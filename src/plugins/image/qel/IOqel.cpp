/*
 * Connects the qel and iqel file types to ImageReader, which does the parsing. Each read entry
 * point builds a reader over its source and then calls throwIfFailed, because a reader records a
 * failure instead of throwing it. Reading by path hands the file's memory to the reader, while the
 * header query parses without pixels into temporary buffers and copies the first image's
 * description into the caller's info.
 */
#include <QelImage/IOqel.h>
#include <QelImage/ImageReader.h>

#include <ZolUtil/FileStream.h>

#include <fstream>
#include <memory>

namespace ZolFB {

IOqel::IOqel(IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOqel", "m1", ioMethod, ioSize, ioMaxAsync)
{
    const StringPairVector codecs = {{"text", "Text (no compression, huge file)"},
                                     {"raw", "Raw (no compression)"},
                                     {"zip", "ZIP compression"}};
    addType("qel", "QEL Image", 524, codecs);
    addType("iqel", "QEL Image", 524, codecs);
}

std::string IOqel::about() const { return "QEL (Plimb)"; }

void IOqel::readImages(FrameBufferVector& fbs, const std::string& path, const ReadRequest&) const
{
    // StandardIO becomes stream type 0 and every other method its own number less one, so method 3
    // becomes type 2.
    const auto type = ZolUtil::FileStream::Type(ioMethod() == StandardIO ? 0 : int(ioMethod()) - 1);
    ZolUtil::FileStream file(path, type, ioSize(), ioMaxAsync());
    // The reader takes over the file's bytes, so that a plane can keep its pixels where they were read.
    const size_t size = file.size();
    ImageReader(fbs, ImageReader::Block(static_cast<unsigned char*>(file.releaseData())), size, path).throwIfFailed();
}

void IOqel::readImageStream(FrameBufferVector& fbs, std::istream& stream, const std::string& path,
                            const ReadRequest&) const
{
    ImageReader(fbs, stream, path, false).throwIfFailed();
}

void IOqel::readImageInMemory(FrameBufferVector& fbs, const void* data, size_t size, const std::string& path,
                              const ReadRequest&) const
{
    ImageReader(fbs, data, size, path, false).throwIfFailed();
}

void IOqel::getImageInfo(const std::string& path, FBInfo& info) const
{
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened leaves info as it was and raises nothing; a parse failure
    // further down does throw.
    if (!stream.good()) return;
    FrameBufferVector fbs;
    // The reader creates buffers even for a header, and this frees them on every way out,
    // including a throw.
    struct Owner
    {
        FrameBufferVector& fbs;
        ~Owner()
        {
            for (FrameBuffer* fb : fbs) delete fb;
        }
    } owner{fbs};
    ImageReader reader(fbs, stream, path, true);
    reader.throwIfFailed();
    if (reader.images().empty()) return;

    const ImageReader::Image& image = reader.images().front();
    if (image.size.size() >= 2)
    {
        info.width = image.size[0];
        info.height = image.size[1];
    }
    if (image.dataWindowSize.size() >= 2)
    {
        info.uncropWidth = image.dataWindowSize[0];
        info.uncropHeight = image.dataWindowSize[1];
    }
    if (image.dataWindowOrigin.size() >= 2)
    {
        info.uncropX = image.dataWindowOrigin[0];
        info.uncropY = image.dataWindowOrigin[1];
    }
    if (image.pixelAspectRatio != 0.0f) info.pixelAspect = image.pixelAspectRatio;
    if (!image.planes.empty())
    {
        const ImageReader::Plane& first = image.planes.front();
        // Two or more planes count as one channel each; a lone plane counts its channel names, so
        // a single RGBA plane gives 4.
        info.numChannels = int(image.planes.size() >= 2 ? image.planes.size() : first.channels.size());
        // The number comes from the file, so it is range-checked before it becomes an enum;
        // otherwise info keeps its value.
        if (first.dataType >= FrameBuffer::BIT && first.dataType <= FrameBuffer::UNSET)
            info.dataType = FrameBuffer::DataType(first.dataType);
        if (first.orientation >= FrameBuffer::NATURAL && first.orientation <= FrameBuffer::BOTTOMRIGHT)
            info.orientation = FrameBuffer::Orientation(first.orientation);
    }
    image.fb->copyAttributesTo(&info.proxy);
    for (const ImageReader::Image& each : reader.images()) info.viewNames.push_back(each.name);
}

} // namespace ZolFB
