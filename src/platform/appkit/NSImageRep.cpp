/*
 * Defines the colour space names as constant strings, which reference counting leaves alone, and
 * makes autoreleased representations from a size and a colour space name.
 */
#include "AppKit/NSImageRep.h"

#include "Foundation/NSString.h"

NSString* const NSCalibratedWhiteColorSpace = NSString::constant("NSCalibratedWhiteColorSpace");
NSString* const NSCalibratedRGBColorSpace = NSString::constant("NSCalibratedRGBColorSpace");
NSString* const NSDeviceCMYKColorSpace = NSString::constant("NSDeviceCMYKColorSpace");

NSImageRep* NSImageRep::drawingRepresentation(NSInteger pixelsWide, NSInteger pixelsHigh, NSString* colorSpaceName)
{
    NSImageRep* representation = new NSImageRep(pixelsWide, pixelsHigh, 0, colorSpaceName);
    representation->autorelease();
    return representation;
}
