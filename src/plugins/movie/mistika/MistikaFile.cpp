/*
 * Fetches the two byte ranges a Mistika movie is read by, the header and one frame's pixels, each
 * through its own opening of the file. Failures leave by an exception, from a file that does not
 * open to a read that comes up short. The owning pointers close the file and free the block on
 * those paths too.
 */
#include "MistikaFile.h"

#include <FilmScan/FileBytes.h>
#include <ZolExc/Throw.h>
#include <ZolMovie/Exception.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

namespace ZolMovie {
namespace Mistika {

namespace {

struct CloseFile
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

File openFile(const std::string& path)
{
    File file(ZolUtil::fopen(path, "r"));
    if (!file) ZolExc::throwWith<IOException>("Can not open Mistika file ", path);
    return file;
}

} // namespace

void readHeaderBytes(const std::string& path, MistikaFileHeader& header)
{
    const File file = openFile(path);
    if (std::fread(header.bytes(), 1, MistikaFileHeader::size, file.get()) != MistikaFileHeader::size)
        ZolExc::throwWith<IOException>("Can not read Mistika header: ", path);
}

Block readFrameBlock(const std::string& path, uint64_t offset, size_t bytes, int frame)
{
    const File file = openFile(path);
    // An offset above INT64_MAX has no place in a signed 64-bit offset, so it is refused before
    // the cast.
    if (offset > uint64_t(INT64_MAX) || fseeko(file.get(), off_t(offset), SEEK_SET) != 0)
        ZolExc::throwWith<IOException>("Could not seek to Mistika frame: ", frame);
    // A frame the file does not hold is refused before its memory is taken.
    const int64_t left = ZolFB::FilmScan::bytesLeftIn(file.get());
    // A negative count skips this test, so the read below still has to compare what it got with
    // what was asked for.
    if (left >= 0 && uint64_t(left) < bytes)
        ZolExc::throwWith<IOException>("Could not read Mistika frame number: ", frame);

    void* memory = nullptr;
    if (posix_memalign(&memory, size_t(sysconf(_SC_PAGESIZE)), bytes) != 0)
        ZolExc::throwWith<ZolExc::Exception>("Error reading Mistika file ", path, ", out of memory");
    Block block(static_cast<unsigned char*>(memory));
    if (std::fread(block.get(), 1, bytes, file.get()) != bytes)
        ZolExc::throwWith<IOException>("Could not read Mistika frame number: ", frame);
    return block;
}

} // namespace Mistika
} // namespace ZolMovie
