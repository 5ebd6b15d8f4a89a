// Writes the seed corpus of every fuzz target into the folder it is given.
#include "SeedFolder.h"

#include <exception>
#include <iostream>

// Returns 0 when all writers finish, 1 when one throws a std::exception and 2 on wrong usage. The
// writers run in sequence, so the first exception skips the ones after it, while seeds already
// written stay on disk.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: write_fuzz_seeds FOLDER" << std::endl;
        return 2;
    }
    try
    {
        // A SeedFolder empties its target's folder under this root before filling it, so a second
        // run over the same root replaces those seeds instead of adding to them.
        const std::string root = argv[1];
        ZolFuzz::writeExrSeeds(root);
        ZolFuzz::writeDpxSeeds(root);
        ZolFuzz::writeCineonSeeds(root);
        ZolFuzz::writeHtj2kSeeds(root);
        ZolFuzz::writeQelSeeds(root);
        ZolFuzz::writeQelImageSeeds(root);
        ZolFuzz::writeJpegSeeds(root);
        ZolFuzz::writePngSeeds(root);
        ZolFuzz::writeNsimageSeeds(root);
        ZolFuzz::writeTargaSeeds(root);
        ZolFuzz::writeTiffSeeds(root);
        ZolFuzz::writeMp4v2Seeds(root);
        ZolFuzz::writeStdinSeeds(root);
        ZolFuzz::writeXQLinkURLSeeds(root);
        ZolFuzz::writeSmallFormatSeeds(root);
        ZolFuzz::writeArriSeeds(root);
        ZolFuzz::writeR3dSeeds(root);
        ZolFuzz::writeMistikaSeeds(root);
        ZolFuzz::writeQzSeeds(root);
        ZolFuzz::writeGlyphDrawSeeds(root);
        ZolFuzz::writePackageSeeds(root);
        ZolFuzz::writeAjaOptionSeeds(root);
        ZolFuzz::writeBmdHDRMetadataSeeds(root);
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
