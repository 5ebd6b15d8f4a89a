/*
 * Registers the Cineon plug-in under two file extensions. Both constructors reach init(): the text
 * one turns its format name into a StorageFormat and delegates, so the types are added once per
 * object.
 */
#include "Cineon/IOcin.h"

namespace ZolFB {

IOcin::IOcin(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : FilmScanIO("IOcin", "m6", format, useChromaticities, ioMethod, ioSize, ioMaxAsync)
{
    init();
}

IOcin::IOcin(const std::string& format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : IOcin(storageFormatFromName(format), useChromaticities, ioMethod, ioSize, ioMaxAsync)
{
}

IOcin::~IOcin() = default;

void IOcin::init()
{
    addType("cin", "Kodak Cineon Digital Film Image", 65548);
    addType("cineon", "Kodak Cineon Digital Film Image", 65548);
}

std::string IOcin::about() const { return "Cineon (Plimb)"; }

} // namespace ZolFB
