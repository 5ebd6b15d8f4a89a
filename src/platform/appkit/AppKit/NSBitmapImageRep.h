#ifndef APPKIT_NSBITMAPIMAGEREP_H
#define APPKIT_NSBITMAPIMAGEREP_H

#include <AppKit/NSImageRep.h>

#include <memory>

class NSData;
class NSDictionary;
struct DecodedBitmap;

// The key of valueForProperty: for a JPEG's EXIF dictionary.
extern NSString* const NSImageEXIFData;

// A representation that holds samples: 1 to 5 per pixel, of 1, 2, 4, 8 or 16
// bits or 32-bit floating point, rows top first and padded, contiguous or
// one plane per sample.
class NSBitmapImageRep : public NSImageRep
{
  public:
    // Decodes PNG, JPEG or TIFF bytes. Autoreleased; nil when they do not decode.
    static NSBitmapImageRep* imageRepWithData(const NSData* data);

    // The samples (of a planar bitmap, its first plane; the others follow
    // it, each bytesPerRow × pixelsHigh bytes), valid while the representation lives.
    unsigned char* bitmapData() const;
    NSInteger samplesPerPixel() const;
    NSInteger bytesPerRow() const;
    BOOL isPlanar() const;
    // NSImageEXIFData: the EXIF dictionary of a JPEG (numbers, strings and
    // arrays of numbers); nil for other keys or without EXIF data.
    NSObject* valueForProperty(const NSString* property) const;
    // The bitmap as an in-memory TIFF of the same shape. Autoreleased; nil
    // when it cannot be encoded.
    NSData* TIFFRepresentation() const;

    const char* className() const override { return "NSBitmapImageRep"; }

    // The stand-in's own maker over decoded samples. Autoreleased.
    static NSBitmapImageRep* representationOf(DecodedBitmap&& bitmap);

  protected:
    explicit NSBitmapImageRep(std::unique_ptr<DecodedBitmap> bitmap);
    ~NSBitmapImageRep() override;

  private:
    std::unique_ptr<DecodedBitmap> m_bitmap;
    NSDictionary* m_exif = nil;
};

#endif
