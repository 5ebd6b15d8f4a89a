#ifndef APPKIT_NSIMAGEREP_H
#define APPKIT_NSIMAGEREP_H

#include <Foundation/NSObject.h>

class NSString;

extern NSString* const NSCalibratedWhiteColorSpace;
extern NSString* const NSCalibratedRGBColorSpace;
extern NSString* const NSDeviceCMYKColorSpace;

// One representation of an image. This class itself stands for the
// representations that only draw (a vector format's): they have a size and
// a colour space but no samples, and report 0 bits per sample.
class NSImageRep : public NSObject
{
  public:
    // The stand-in's own maker of a drawing-only representation. Autoreleased.
    static NSImageRep* drawingRepresentation(NSInteger pixelsWide, NSInteger pixelsHigh, NSString* colorSpaceName);

    NSInteger pixelsWide() const { return m_pixelsWide; }
    NSInteger pixelsHigh() const { return m_pixelsHigh; }
    NSInteger bitsPerSample() const { return m_bitsPerSample; }
    // A constant, valid as long as the program.
    NSString* colorSpaceName() const { return m_colorSpaceName; }

    const char* className() const override { return "NSImageRep"; }

  protected:
    NSImageRep(NSInteger pixelsWide, NSInteger pixelsHigh, NSInteger bitsPerSample, NSString* colorSpaceName)
        : m_pixelsWide(pixelsWide), m_pixelsHigh(pixelsHigh), m_bitsPerSample(bitsPerSample),
          m_colorSpaceName(colorSpaceName)
    {
    }

  private:
    NSInteger m_pixelsWide;
    NSInteger m_pixelsHigh;
    NSInteger m_bitsPerSample;
    NSString* m_colorSpaceName;
};

#endif
