#include "Exr/FileStreamIStream.h"

#include <ZolExc/Throw.h>
#include <cstring>

namespace ZolFB {
namespace Exr {

FileStreamIStream::FileStreamIStream(const std::string& path, ZolUtil::FileStream::Type type, size_t ioSize,
                                     int ioMaxAsync)
    : Imf::IStream(path.c_str()), m_file(path, type, ioSize, ioMaxAsync, true)
{
}

FileStreamIStream::~FileStreamIStream() = default;

bool FileStreamIStream::isMemoryMapped() const
{
    return true;
}

// A short read is refused whole: handing the library a partly filled buffer
// would let it decode bytes that are not in the file.
bool FileStreamIStream::read(char c[], int n)
{
    const uint64_t size = m_file.size();
    if (n <= 0 || m_position > size || uint64_t(n) > size - m_position)
    {
        ZolExc::throwWith("Incomplete EXR file: ", size, " bytes");
    }
    std::memcpy(c, static_cast<const char*>(m_file.data()) + m_position, size_t(n));
    m_position += uint64_t(n);
    return m_position < size;
}

char* FileStreamIStream::readMemoryMapped(int n)
{
    const uint64_t size = m_file.size();
    if (n < 0 || m_position > size || uint64_t(n) > size - m_position)
        throw ZolExc::Exception("Past end of FileStreamIStream");
    char* bytes = static_cast<char*>(m_file.data()) + m_position;
    m_position += uint64_t(n);
    return bytes;
}

uint64_t FileStreamIStream::tellg()
{
    return m_position;
}

void FileStreamIStream::seekg(uint64_t position)
{
    m_position = position;
}

void FileStreamIStream::clear()
{
}

} // namespace Exr
} // namespace ZolFB
