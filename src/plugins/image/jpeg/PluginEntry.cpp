// Entry points of the JPEG image plug-in.
#include <JPEG/IOjpeg.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <iostream>

// Parsing writes into the local variables, so the reader is built only afterwards. Any nonzero
// `rgba`, including the default 1, selects RGBA; 0 selects PlanarYUV.
ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    namespace po = boost::program_options;
    int rgba = 1;
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::StandardIO);
    po::options_description options("");
    options.add_options()("rgba", po::value<int>(&rgba)->default_value(rgba), "Read as RGBA only");
    io.addTo(options);
    ZolPlugin::parseOptionsVariable("IOJPEG_ARGS", options, std::cout);
    return new ZolFB::IOjpeg(rgba ? ZolFB::IOjpeg::RGBA : ZolFB::IOjpeg::PlanarYUV,
                             ZolFB::StreamingFrameBufferIO::IOType(io.method), size_t(io.size), io.maxAsync);
}

// Deletes on the plug-in's side, where create allocated the object.
ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
