/*
 * Loads an image file into a list of representations that the image owns. The bytes are decoded to
 * a bitmap, which is wrapped as a representation and added to the list, and TIFFRepresentation
 * later picks the first bitmap out of it. A file that cannot be read or decoded gives nil.
 */
#include "AppKit/NSImage.h"

#include "AppKit/NSBitmapImageRep.h"
#include "DecodedBitmap.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "StandIn/ImageControls.h"

NSImage::NSImage() : m_representations(NSMutableArray::alloc()) {}

NSImage::~NSImage() { m_representations->release(); }

NSImage* NSImage::initWithContentsOfFile(const NSString* path)
{
    NSData* data = NSData::alloc()->initWithContentsOfFile(path);
    std::optional<DecodedBitmap> bitmap;
    if (data) bitmap = decodeImageData(static_cast<const uint8_t*>(data->bytes()), data->length());
    if (data) data->release();
    if (!bitmap)
    {
        // Gives up the reference from alloc, so the caller must go on with the returned nil and
        // not the old pointer.
        release();
        return nil;
    }
    NSBitmapImageRep* representation = NSBitmapImageRep::representationOf(std::move(*bitmap));
    // Added first, with the bitmap's size and colour space, so code that takes the first
    // representation meets one without a bitmap.
    if (StandIn::leadingDrawingRepresentation())
        m_representations->addObject(NSImageRep::drawingRepresentation(
            representation->pixelsWide(), representation->pixelsHigh(), representation->colorSpaceName()));
    m_representations->addObject(representation);
    return this;
}

NSArray* NSImage::imageUnfilteredFileTypes()
{
    NSMutableArray* types = NSMutableArray::array();
    for (const std::string& type : StandIn::imageFileTypes())
        types->addObject(NSString::stringWithUTF8String(type.c_str()));
    return types;
}

NSArray* NSImage::representations() const { return m_representations; }

NSData* NSImage::TIFFRepresentation() const
{
    for (NSUInteger i = 0; i < m_representations->count(); ++i)
    {
        NSObject* representation = m_representations->objectAtIndex(i);
        // Skips a drawing-only representation, whose class has to be ruled out before the cast.
        if (representation->isKindOfClass<NSBitmapImageRep>())
            return static_cast<NSBitmapImageRep*>(representation)->TIFFRepresentation();
    }
    return nil;
}
