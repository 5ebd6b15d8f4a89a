#include "ZolAudio/Format.h"

#include <ZolExc/Throw.h>

namespace ZolAudio {

std::size_t formatSizeInBytes(Format format)
{
    switch (format)
    {
    case Float32Format: return 4;
    case Int32Format: return 4;
    case Int16Format: return 2;
    }
    ZolExc::throwWith("ZolAudio: unknown sample format ", static_cast<int>(format));
}

} // namespace ZolAudio
