#ifndef ZOLFB_EXRWRITELAYOUT_H
#define ZOLFB_EXRWRITELAYOUT_H

#include "WriteParameters.h"
#include "WritePreparation.h"

#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <string>
#include <vector>

namespace ZolFB {
namespace Exr {

// A header whose windows are (0, 0) - (width - 1, height - 1) of the buffer,
// pixel aspect 1, screen window (0, 0) and 1, increasing Y, `compression`.
Imf::Header exrHeaderFor(const FrameBuffer& buffer, Imf::Compression compression);

// The text after the first "/./" of an attribute's name; false when it has none.
bool exrExportName(const FBAttribute& attribute, std::string& exportName);

// The frame buffer's exported attributes ("source/./EXR/name") written into
// the header. `partNumber` >= 0: the multi-part rules (an "EXR/<part>/"
// prefix is recognised too); -1: the single-part rules.
void exportExrAttributes(Imf::Header& header, const FrameBuffer& buffer, const ExrWriteParameters& parameters,
                         int partNumber);

// Every channel of the prepared buffer, named `prefix` + its name, with its
// slice (the image's top row is the buffer's last).
void addExrChannels(Imf::Header& header, Imf::FrameBuffer& slices, const ExrPreparedBuffer& prepared,
                    const std::string& prefix);

// Runs `write`; when it fails, the file it began is removed before the
// failure passes on.
template <typename Write> void writeOrRemove(const std::string& path, Write write);

void removeFile(const std::string& path);

template <typename Write> void writeOrRemove(const std::string& path, Write write)
{
    try
    {
        write();
    }
    catch (...)
    {
        removeFile(path);
        throw;
    }
}

} // namespace Exr
} // namespace ZolFB

#endif
