/*
 * Reads images through AppKit's NSImage. The constructor registers the file types AppKit reports,
 * getImageInfo describes an image's bitmap, and readImage copies the samples and EXIF data into a
 * frame buffer. Each of the three opens a LocalPool before touching AppKit, because the objects
 * they use are autoreleased. Text is copied into std::string before the pool goes.
 */
#include "NSIMAGE/IONSImage.h"

#include "NSIMAGE/BitmapRows.h"
#include "NSIMAGE/ExifAttributes.h"

#include <AppKit/AppKit.h>
#include <ZolExc/Throw.h>

#include <atomic>

namespace ZolFB {

namespace {

// Set by create: every call then opens and releases a pool of its own.
std::atomic<bool> manageMemory{false};

struct ImageFormat
{
    const char* extension;
    const char* description;
};

// Supplies descriptions only; which types are registered is up to AppKit, so an entry here does
// not add a format.
const ImageFormat formats[] = {
    {"bmp", "Windows Bitmap"},
    {"pdf", "Portable Document Format"},
    {"pict", "Apple PICT Image"},
    {"pic", "Pixar Image"},
    {"eps", "Encapsulated Postscript"},
    {"epi", "Encapsulated Postscript Interchange"},
    {"epsi", "Encapsulated Postscript Interchange"},
    {"epsf", "Encapsulated Postscript"},
    {"ps", "Postscript"},
    {"fax", "FAX Dump"},
    {"ico", "Icon"},
    {"cur", "Windows Cursor"},
    {"gif", "Graphics Interchange Format"},
    {"fpx", "FlashPix"},
    {"fpix", "FlashPix"},
    {"pnt", "MacPaint"},
    {"pntg", "MacPaint"},
    {"mac", "MacPaint"},
    {"psd", "PhotoShop"},
    {"targa", "TARGA"},
    {"tga", "TARGA"},
    {"qtif", "Quicktime Image"},
    {"qti", "Quicktime Image"},
    {"mrw", "Minolta Photo Raw"},
    {"icns", "OS X Icons"},
    {"orf", "Olympus Photo Raw"},
    {"raf", "Fuji Photo Raw"},
    {"crw", "Canon Photo Raw"},
    {"nef", "Nikon Electronic Format"},
    {"srf", "SONY Photo Raw"},
    {"dng", "Adobe Digital Negative"},
    {"cr2", "Canon Photo Raw"},
    {"hdr", "Radiance Map File"},
    {"xbm", "X-Windows Bitmap"},
    {"dcr", "Kodak Photo Raw"},
    {"pct", "Apple PICT Image"},
};

// The match is exact and case-sensitive; an extension that is not listed is still registered, with
// an empty description.
std::string descriptionOf(const std::string& extension)
{
    for (const ImageFormat& f : formats)
        if (extension == f.extension) return f.description;
    return {};
}

// A four-character type code ('TIFF') or an upper-case spelling of an
// extension the list also gives in lower case.
bool skipped(const std::string& type) { return type.empty() || type[0] == '\'' || (type[0] >= 'A' && type[0] <= 'Z'); }

// An autorelease pool for the length of one call, when create asked for them.
class LocalPool
{
  public:
    // The flag is read once, here. The destructor goes by the stored pointer, so a flag set in
    // between cannot unbalance the release.
    LocalPool() : m_pool(manageMemory ? NSAutoreleasePool::alloc()->init() : nil) {}
    ~LocalPool()
    {
        if (m_pool) m_pool->release();
    }
    // A copy would release the same pool twice.
    LocalPool(const LocalPool&) = delete;
    LocalPool& operator=(const LocalPool&) = delete;

  private:
    NSAutoreleasePool* m_pool;
};

// The file as an autoreleased NSImage, or nil when it does not load.
NSImage* loadImage(const std::string& path)
{
    // alloc and init leave a reference owned here; autorelease hands it to the current pool, so a
    // caller needs a pool in place, its own or the host's.
    NSString* file = NSString::alloc()->initWithUTF8String(path.c_str());
    file->autorelease();
    NSImage* image = NSImage::alloc()->initWithContentsOfFile(file);
    if (image) image->autorelease();
    return image;
}

// AppKit writes the image out as TIFF and reads that back as a bitmap, which gives even a drawn
// image samples to copy.
NSBitmapImageRep* bitmapOfTiffRepresentation(NSImage* image)
{
    return NSBitmapImageRep::imageRepWithData(image->TIFFRepresentation());
}

// The first representation when it is a bitmap; nil otherwise.
NSBitmapImageRep* firstBitmap(NSImage* image)
{
    NSArray* representations = image->representations();
    // The count is checked first because objectAtIndex raises an exception on an empty array.
    NSObject* first = representations->count() ? representations->objectAtIndex(0) : nil;
    return first && first->isKindOfClass<NSBitmapImageRep>() ? static_cast<NSBitmapImageRep*>(first) : nil;
}

} // namespace

IONSImage::IONSImage() : FrameBufferIO("NSImage", "o")
{
    LocalPool pool;
    // The list can hold one format several times: "tiff" is kept, while "TIFF" and "'TIFF'" are
    // skipped.
    NSArray* types = NSImage::imageUnfilteredFileTypes();
    for (NSUInteger i = 0; i < types->count(); ++i)
    {
        const std::string type = static_cast<NSString*>(types->objectAtIndex(i))->UTF8String();
        if (!skipped(type)) addType(type, descriptionOf(type), 4, {});
    }
}

// Applies to all instances in the process. It has to be called before an instance is built for the
// constructor to have its own pool as well.
void IONSImage::useLocalMemoryPool() { manageMemory = true; }

std::string IONSImage::about() const { return "NSImage"; }

void IONSImage::getImageInfo(const std::string& path, FBInfo& info) const
{
    LocalPool pool;
    NSImage* image = loadImage(path);
    if (!image) throw UnsupportedException("NSImage: not supported");
    // A representation that only draws (a vector format's) has no samples:
    // the bitmap its TIFF representation makes is what readImage reads.
    NSBitmapImageRep* bitmap = firstBitmap(image);
    if (!bitmap) bitmap = bitmapOfTiffRepresentation(image);
    if (!bitmap) throw UnsupportedException("NSImage: not supported");
    info.numChannels = int(bitmap->samplesPerPixel());
    info.width = int(bitmap->pixelsWide());
    info.height = int(bitmap->pixelsHigh());
    info.proxy.newAttribute<std::string>("NSImage/colorSpaceName", bitmap->colorSpaceName()->UTF8String());
    FrameBuffer::DataType type = FrameBuffer::UNSET;
    // The depth is checked here too, so an unsupported one already fails when only the information
    // is asked for.
    if (!NSImageBridge::readType(bitmap->bitsPerSample(), type))
        ZolExc::throwWith<Exception>("NSImage: Sorry, unsupported bit depth: ", bitmap->bitsPerSample());
    // Reports the one-bit depth itself, although readType maps it to UCHAR and readImage expands
    // the samples to 0 or 255.
    info.dataType = bitmap->bitsPerSample() == 1 ? FrameBuffer::BIT : type;
}

void IONSImage::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    LocalPool pool;
    NSImage* image = loadImage(path);
    if (!image) throw UnsupportedException("NSImage: not supported");
    // Pixels come from the TIFF representation even when the image already holds a bitmap; the
    // first representation is used below only for its EXIF data.
    NSBitmapImageRep* bitmap = bitmapOfTiffRepresentation(image);
    FrameBuffer::DataType type = FrameBuffer::UNSET;
    // The null test comes first, so a missing bitmap is reported in the same way as an unsupported
    // depth.
    if (!bitmap || !NSImageBridge::readType(bitmap->bitsPerSample(), type))
        ZolExc::throwWith<UnsupportedException>("Sorry, unsupported bit depth, trying to read file ", path);
    fb.restructure(int(bitmap->pixelsWide()), int(bitmap->pixelsHigh()), 0, int(bitmap->samplesPerPixel()), type);
    // copyRowsBottomUp expects the samples of a pixel side by side in one block, which planar data
    // does not give.
    if (bitmap->isPlanar())
        ZolExc::throwWith<UnsupportedException>("Planar images are not yet supported, reading ", path);
    // Relies on the restructure above: its width, channels and type decide how many bytes each row
    // takes.
    NSImageBridge::copyRowsBottomUp(*bitmap, fb);
    fb.newAttribute<std::string>("NSImage/ColorSpaceName", bitmap->colorSpaceName()->UTF8String());

    NSBitmapImageRep* first = firstBitmap(image);
    NSObject* exif = first ? first->valueForProperty(NSImageEXIFData) : nil;
    // An image whose first representation is no bitmap, or has no EXIF dictionary, is still read,
    // just without these attributes.
    if (exif && exif->isKindOfClass<NSDictionary>()) NSImageBridge::setExifAttributes(fb, static_cast<NSDictionary*>(exif));
}

// Writing is refused whatever the arguments.
void IONSImage::writeImage(const FrameBuffer&, const std::string&, const WriteRequest&) const
{
    throw UnsupportedException();
}

} // namespace ZolFB
