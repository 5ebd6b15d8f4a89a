// The package archive reader and its YAML description: the first byte's low
// bit chooses whether the rest is a whole archive or the text of its
// "PACKAGE" member (stored in an archive of its own, so that mutations reach
// the YAML reader directly).
#include "ScratchArchive.h"

#include <SilentStreams.h>

#include <Xq/PackageManager.h>

namespace {

ZolFuzz::ScratchArchive* archive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    archive = new ZolFuzz::ScratchArchive("fuzz-1.0.xqpkg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (data[0] & 1) archive->assignDescription(data + 1, size - 1);
    else archive->assign(data + 1, size - 1);
    Xq::PackageManager manager;
    manager.loadPackageInfo(QString::fromStdString(archive->path()));
    manager.findPackageIndexByZip("fuzz");
    return 0;
}
