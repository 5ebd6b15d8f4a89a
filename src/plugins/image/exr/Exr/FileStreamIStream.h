#ifndef EXR_FILESTREAMISTREAM_H
#define EXR_FILESTREAMISTREAM_H

#include <OpenEXR/ImfIO.h>
#include <ZolUtil/FileStream.h>
#include <cstdint>
#include <string>

namespace ZolFB {
namespace Exr {

// OpenEXR's input stream over the host's file stream, which holds the whole
// file in memory; reads are served from that memory, memory-mapped reads
// point into it.
class FileStreamIStream : public Imf::IStream
{
  public:
    FileStreamIStream(const std::string& path, ZolUtil::FileStream::Type type, size_t ioSize, int ioMaxAsync);
    ~FileStreamIStream() override;

    bool isMemoryMapped() const override;
    // Throws ZolExc::Exception "Incomplete EXR file: <size> bytes" when fewer
    // than `n` bytes are left (nothing is copied then).
    bool read(char c[], int n) override;
    // Throws ZolExc::Exception "Past end of FileStreamIStream" when fewer than
    // `n` bytes are left.
    char* readMemoryMapped(int n) override;
    uint64_t tellg() override;
    void seekg(uint64_t position) override;
    void clear() override;

  private:
    ZolUtil::FileStream m_file;
    uint64_t m_position = 0;
};

} // namespace Exr
} // namespace ZolFB

#endif
