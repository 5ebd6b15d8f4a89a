/*
 * Wraps one decoded bitmap as an image representation. Data goes through the decoder into a bitmap
 * that the representation then owns; the accessors read from it, and the TIFF form is encoded from
 * it on request. The EXIF dictionary is built once, at construction.
 */
#include "AppKit/NSBitmapImageRep.h"

#include "DecodedBitmap.h"
#include "ExifDictionary.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"

NSString* const NSImageEXIFData = NSString::constant("NSImageEXIFData");

// The base class reads `bitmap` before it is moved from. The EXIF dictionary has to use m_bitmap,
// as `bitmap` is null by then, so m_bitmap must be declared before m_exif.
NSBitmapImageRep::NSBitmapImageRep(std::unique_ptr<DecodedBitmap> bitmap)
    : NSImageRep(bitmap->width, bitmap->height, bitmap->bitsPerSample, bitmap->colorSpaceName()),
      m_bitmap(std::move(bitmap)), m_exif(exifDictionary(m_bitmap->exifBlock))
{
}

NSBitmapImageRep::~NSBitmapImageRep()
{
    if (m_exif) m_exif->release();
}

NSBitmapImageRep* NSBitmapImageRep::representationOf(DecodedBitmap&& bitmap)
{
    NSBitmapImageRep* representation = new NSBitmapImageRep(std::make_unique<DecodedBitmap>(std::move(bitmap)));
    representation->autorelease();
    return representation;
}

NSBitmapImageRep* NSBitmapImageRep::imageRepWithData(const NSData* data)
{
    if (!data) return nil;
    std::optional<DecodedBitmap> bitmap = decodeImageData(static_cast<const uint8_t*>(data->bytes()), data->length());
    return bitmap ? representationOf(std::move(*bitmap)) : nil;
}

// Points into the bitmap itself: valid while the representation lives, and changes made through it
// show in a later TIFFRepresentation.
unsigned char* NSBitmapImageRep::bitmapData() const { return m_bitmap->samples.data(); }

NSInteger NSBitmapImageRep::samplesPerPixel() const { return m_bitmap->samplesPerPixel; }

NSInteger NSBitmapImageRep::bytesPerRow() const { return NSInteger(m_bitmap->bytesPerRow); }

BOOL NSBitmapImageRep::isPlanar() const { return m_bitmap->planar; }

NSObject* NSBitmapImageRep::valueForProperty(const NSString* property) const
{
    return NSImageEXIFData->isEqual(property) ? m_exif : nil;
}

NSData* NSBitmapImageRep::TIFFRepresentation() const
{
    std::vector<uint8_t> tiff = encodeTiff(*m_bitmap);
    return tiff.empty() ? nil : NSData::dataWithVector(std::move(tiff));
}
