// Entry points of the typed-property image plug-in.
#include <QelImage/IOqel.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <iostream>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::StandardIO);
    boost::program_options::options_description options("");
    io.addTo(options);
    ZolPlugin::parseOptionsVariable("IOQEL_ARGS", options, std::cout);
    return new ZolFB::IOqel(ZolFB::StreamingFrameBufferIO::IOType(io.method), size_t(io.size), io.maxAsync);
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
