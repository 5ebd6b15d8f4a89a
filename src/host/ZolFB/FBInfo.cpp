/*
 * Assigns one image description to another: the plain members are copied one by one, then the
 * proxy buffer through its own copyFrom, which takes the address of the source's proxy.
 */
#include <ZolFB/FBInfo.h>

namespace ZolFB {

FBInfo& FBInfo::operator=(const FBInfo& other)
{
    if (this == &other) return *this;
    width = other.width;
    height = other.height;
    uncropWidth = other.uncropWidth;
    uncropHeight = other.uncropHeight;
    uncropX = other.uncropX;
    uncropY = other.uncropY;
    pixelAspect = other.pixelAspect;
    numChannels = other.numChannels;
    dataType = other.dataType;
    orientation = other.orientation;
    channelInfos = other.channelInfos;
    layers = other.layers;
    views = other.views;
    viewNames = other.viewNames;
    defaultView = other.defaultView;
    proxy.copyFrom(&other.proxy);
    return *this;
}

} // namespace ZolFB
