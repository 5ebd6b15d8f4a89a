#ifndef ZOLAUDIO_FORMAT_H
#define ZOLAUDIO_FORMAT_H

#include <cstddef>

namespace ZolAudio {

// Sample formats. The values are fixed (devices name formats by number).
enum Format
{
    Float32Format = 0,
    Int32Format = 1,
    Int16Format = 3
};

// Bytes of one sample; throws ZolExc::Exception for a value that is no format.
std::size_t formatSizeInBytes(Format format);

} // namespace ZolAudio

#endif
