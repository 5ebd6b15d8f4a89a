#ifndef APPKIT_NSIMAGE_H
#define APPKIT_NSIMAGE_H

#include <Foundation/NSObject.h>

class NSArray;
class NSData;
class NSMutableArray;
class NSString;

// An image and its representations. This stand-in loads PNG, JPEG and TIFF
// files (told apart by their first bytes) into one bitmap representation.
class NSImage : public NSObject
{
  public:
    static NSImage* alloc() { return new NSImage(); }
    // Nil (the object released) when the file cannot be read or decoded.
    NSImage* initWithContentsOfFile(const NSString* path);

    // The file types images are loaded from (StandIn/ImageControls.h). Autoreleased.
    static NSArray* imageUnfilteredFileTypes();

    // Valid while the image lives.
    NSArray* representations() const;
    // The image's first bitmap representation as an in-memory TIFF.
    // Autoreleased; nil when it has none.
    NSData* TIFFRepresentation() const;

    const char* className() const override { return "NSImage"; }

  protected:
    NSImage();
    ~NSImage() override;

  private:
    NSMutableArray* m_representations;
};

#endif
