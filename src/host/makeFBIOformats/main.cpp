// The host's image-format registration tool (stand-in): loads the image
// plug-ins of the folder it is given through the host's plug-in loader and
// appends one line, the folder and how many plug-ins it found, to the log
// that MAKEFBIOFORMATS_LOG names, so a test sees every run.
#include <ZolFB/GenericIO.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "ERROR: usage: makeFBIOformats FOLDER" << std::endl;
        return 2;
    }
    const int found = ZolFB::GenericIO::loadPlugins(argv[1]);
    ZolFB::GenericIO::unloadAll();
    if (const char* log = std::getenv("MAKEFBIOFORMATS_LOG"))
        std::ofstream(log, std::ios::app) << argv[1] << " " << found << "\n";
    return 0;
}
