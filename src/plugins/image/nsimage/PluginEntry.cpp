// Entry points of the platform image-class plug-in.
#include <NSIMAGE/IONSImage.h>

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    ZolFB::IONSImage::useLocalMemoryPool();
    return new ZolFB::IONSImage();
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
