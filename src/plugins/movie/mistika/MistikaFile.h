#ifndef MOVIEMISTIKA_MISTIKAFILE_H
#define MOVIEMISTIKA_MISTIKAFILE_H

#include <Mistika/MistikaFileHeader.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace ZolMovie {
namespace Mistika {

struct FreeMemory
{
    void operator()(unsigned char* memory) const { std::free(memory); }
};
// Memory from the C allocator, which a frame buffer can take over and free.
using Block = std::unique_ptr<unsigned char, FreeMemory>;

// The file's first MistikaFileHeader::size bytes into `header`'s bytes.
void readHeaderBytes(const std::string& path, MistikaFileHeader& header);

// `bytes` bytes of the file from `offset` into page-aligned memory of their
// own; `frame` names the frame in the messages.
Block readFrameBlock(const std::string& path, uint64_t offset, size_t bytes, int frame);

} // namespace Mistika
} // namespace ZolMovie

#endif
