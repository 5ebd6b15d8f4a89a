// Installing and uninstalling a package archive: the input is the archive,
// installed into a scratch support folder (every question answered "y") and
// uninstalled again. Whatever the archive holds, nothing may appear in the
// sentinel folder beside the support folder.
#include "ScratchArchive.h"

#include <SilentStreams.h>

#include <Xq/PackageManager.h>

#include <cstdlib>
#include <filesystem>

namespace {

ZolFuzz::ScratchArchive* archive;

// Back to a support folder that holds only the archive.
void clearSupportFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(archive->root()))
        if (entry.path().filename() != "Packages") std::filesystem::remove_all(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(archive->root() + "/Packages"))
        if (entry.path() != archive->path()) std::filesystem::remove_all(entry.path());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    archive = new ZolFuzz::ScratchArchive("fuzz-1.0.xqpkg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    archive->assign(data, size);
    {
        Xq::PackageManager manager;
        manager.m_force = true;
        manager.loadPackageInfo(QString::fromStdString(archive->path()));
        if (!manager.m_packages.isEmpty() && manager.installPackage(manager.m_packages[0]))
            manager.uninstallPackage(manager.m_packages[0]);
    }
    if (!std::filesystem::is_empty(archive->sentinel())) std::abort();
    clearSupportFolder();
    return 0;
}
