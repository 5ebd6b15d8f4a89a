// Entry points of the TIFF image plug-in.
#include <Tiff/IOtiff.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <iostream>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    namespace po = boost::program_options;
    int addAlpha = 0, planar3channel = 1;
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::StandardIO);
    po::options_description options("");
    options.add_options()
        ("addAlpha", po::value<int>(&addAlpha)->default_value(addAlpha), "")
        ("planar3channel", po::value<int>(&planar3channel)->default_value(planar3channel), "");
    io.addTo(options);
    ZolPlugin::parseOptionsVariable("IOTIFF_ARGS", options, std::cout);
    return new ZolFB::IOtiff(addAlpha != 0, planar3channel != 0, ZolFB::StreamingFrameBufferIO::IOType(io.method),
                             size_t(io.size), io.maxAsync);
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
