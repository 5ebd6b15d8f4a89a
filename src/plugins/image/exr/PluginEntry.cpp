// The plug-in's entry points: the host's loader calls `create` once and
// `destroy` with the object it got.
#include <Exr/IOexr.h>

#include <OpenEXR/ImfHeader.h>
#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>
#include <iostream>

namespace po = boost::program_options;

// Builds the reader and writer object from defaults that an environment variable can override. The
// object belongs to the caller until it is handed to destroy.
ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    // These initial values are also the option defaults, because each variable is passed to its
    // own default_value. Changing one here changes both.
    int rgbaOnly = 0;
    int convertYRYBY = 0;
    int planar3channel = 1;
    int inherit = 1;
    int noOneChannel = 0;
    int readWindow = 3;
    int readWindowIsDisplayWindow = 0;
    int stripAlpha = 0;
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::BufferedIO);
    int writeMethod = 0;

    // Sets up the library's built-in attribute types before any header is read or written.
    Imf::staticInitialize();

    po::options_description options("");
    options.add_options()
        ("rgbaOnly", po::value<int>(&rgbaOnly)->default_value(rgbaOnly), "Always use EXR default RGBA reader")
        ("convertYRYBY", po::value<int>(&convertYRYBY)->default_value(convertYRYBY), "Convert Y-RY-BY images to RGBA")
        ("planar3channel", po::value<int>(&planar3channel)->default_value(planar3channel), "Data Window to read")
        ("inherit", po::value<int>(&inherit)->default_value(inherit), "Guess RGBA channel names")
        ("noOneChannel", po::value<int>(&noOneChannel)->default_value(noOneChannel), "Data Window to read")
        ("readWindow", po::value<int>(&readWindow)->default_value(readWindow), "Data Window to read")
        ("readWindowIsDisplayWindow", po::value<int>(&readWindowIsDisplayWindow)->default_value(readWindowIsDisplayWindow),
         "Read Window is Display Window")
        ("stripAlpha", po::value<int>(&stripAlpha)->default_value(stripAlpha), "Strip alpha channel from EXRs for speed");
    io.addTo(options);
    options.add_options()
        ("writeMethod", po::value<int>(&writeMethod)->default_value(writeMethod), "Write Method");
    // Has to follow the last option added and precede the constructor call, which reads the
    // variables the parser fills through their pointers.
    ZolPlugin::parseOptionsVariable("IOEXR_ARGS", options, std::cout);

    // The switches are integers on the option line, and a nonzero number turns one on.
    return new ZolFB::IOexr(rgbaOnly != 0, convertYRYBY != 0, planar3channel != 0, inherit != 0, noOneChannel != 0,
                            stripAlpha != 0, readWindowIsDisplayWindow != 0, ZolFB::IOexr::ReadWindow(readWindow),
                            ZolFB::IOexr::WriteMethod(writeMethod),
                            ZolFB::StreamingFrameBufferIO::IOType(io.method), size_t(io.size), io.maxAsync);
}

// Pairs with the new in create, so allocation and release stay in the same library. Deleting
// through the base type relies on its virtual destructor, and null does nothing.
ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
