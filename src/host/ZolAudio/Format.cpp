#include "ZolAudio/Format.h"

#include <ZolExc/Exception.h>

namespace ZolAudio {

std::size_t formatSizeInBytes(Format format)
{
    switch (format)
    {
    case Float32Format: return 4;
    case Int32Format: return 4;
    case Int16Format: return 2;
    }
    ZolExc::Exception e("ZolAudio: unknown sample format ");
    e << static_cast<int>(format);
    throw e;
}

} // namespace ZolAudio
