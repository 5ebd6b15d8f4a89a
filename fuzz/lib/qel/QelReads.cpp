#include "QelReads.h"

#include <InputFile.h>
#include <OptionBits.h>
#include <RecordingReader.h>
#include <SilentStreams.h>

#include <ZolTest/PipeStream.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

ZolFuzz::InputFile* file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    file = new ZolFuzz::InputFile;
    return 0;
}

namespace ZolFuzz {

void readQel(const uint8_t* data, size_t size, unsigned extraMode)
{
    OptionBits options;
    if (!options.split(data, size, 1)) return;
    const unsigned source = options.take(2);
    unsigned mode = extraMode;
    if (options.flag()) mode |= Qel::Reader::HEADERONLY;
    if (options.flag()) mode |= Qel::Reader::RANDOMACCESS;

    RecordingReader reader(mode);
    std::istringstream stream;
    bool opened = false;
    switch (source)
    {
    case 1:
        stream.str(std::string(reinterpret_cast<const char*>(data), size));
        opened = reader.open(stream, "input", mode);
        break;
    case 2:
        file->assign(data, size);
        opened = reader.open(file->path().c_str());
        break;
    case 3:
    {
        ZolTest::PipeStream pipe(std::string(reinterpret_cast<const char*>(data), size));
        opened = reader.open(pipe, "pipe", mode);
        break;
    }
    default: opened = reader.open(data, size, "input"); break;
    }
    if (opened && (mode & Qel::Reader::RANDOMACCESS))
        for (Qel::Reader::ObjectInfo& object : reader.objects())
            if (!reader.accessObject(object)) break;
    // A binary file's values come from its bytes: a buffer larger than the
    // input asks for memory that data which do not exist cannot fill. A pipe
    // may be asked for a piece of 1 MiB before its data arrive.
    const size_t largestBuffer = source == 3 ? std::max<size_t>(size, 1 << 20) : size;
    if (source != 2 && reader.fileHeader().magic == Qel::QEL_MAGIC)
        for (const std::string& line : reader.log)
            if (line.rfind("data ", 0) == 0 && std::stoull(line.substr(line.rfind(' ') + 1)) > largestBuffer)
                std::abort();
}

} // namespace ZolFuzz
