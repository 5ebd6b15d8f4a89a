// Entry points of the Targa image plug-in.
#include <Targa/IOtarga.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <iostream>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::StandardIO);
    boost::program_options::options_description options("");
    io.addTo(options);
    ZolPlugin::parseOptionsVariable("IOTARGA_ARGS", options, std::cout);
    return new ZolFB::IOtarga(ZolFB::StreamingFrameBufferIO::IOType(io.method), size_t(io.size), io.maxAsync);
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
