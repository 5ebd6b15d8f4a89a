#ifndef APPKIT_APPKIT_H
#define APPKIT_APPKIT_H

// The stand-in's AppKit image classes, with Foundation.
#include <AppKit/NSBitmapImageRep.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSImageRep.h>
#include <Foundation/Foundation.h>

#endif
