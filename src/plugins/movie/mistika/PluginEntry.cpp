// Entry points of the Mistika movie plug-in.
#include <Mistika/MovieMistika.h>
#include <Mistika/MovieMistikaIO.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/Options.h>
#include <iostream>
#include <string>

ZOL_PLUGIN_ENTRY ZolMovie::MovieIO* create()
{
    namespace po = boost::program_options;
    std::string format;
    po::options_description options("");
    options.add_options()("format", po::value<std::string>(&format)->default_value(format), "");
    ZolPlugin::parseOptionsVariable("MOVIEMISTIKA_ARGS", options, std::cout);
    // The layout is a static member looked up at each frame read, so a later create() changes it
    // for readers already open as well.
    ZolMovie::MovieMistika::pixelFormat = ZolMovie::MovieMistika::pixelFormatFromName(format);
    return new ZolMovie::MovieMistikaIO;
}

// Takes an object made by create(), so that new and delete both run inside the plug-in.
ZOL_PLUGIN_ENTRY void destroy(ZolMovie::MovieIO* object) { delete object; }
