// fmt_exr as the host drives it: the plug-in's options and the read request
// come from the input's first three bytes, the file from the rest.
#include <ImagePluginTarget.h>

namespace {

const char* const flags[] = {"rgbaOnly",           "convertYRYBY", "planar3channel",           "inheritChannels",
                             "noOneChannelPlanes", "stripAlpha",   "readWindowIsDisplayWindow"};
const char* const views[] = {"", "left", "right", "centre"};
const char* const layers[] = {"", "diffuse", "left", "light"};
const char* const channels[] = {"", "R", "A", "Y"};

void addName(ZolFB::FrameBufferIO::StringVector& list, const char* name)
{
    if (*name) list.push_back(name);
}

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest& request)
{
    for (const char* flag : flags) io.setBoolAttribute(flag, options.flag());
    io.setIntAttribute("readWindow", int(options.take(2)));
    io.setIntAttribute("ioMethod", int(options.take(2)));
    io.setIntAttribute("ioSize", options.flag() ? 512 : 61440);
    request.allChannels = options.flag();
    addName(request.views, views[options.take(2)]);
    addName(request.layers, layers[options.take(2)]);
    addName(request.channels, channels[options.take(2)]);
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_exr", 3, choose)
