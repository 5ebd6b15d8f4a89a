/*
 * Loads an image plug-in and runs its reader over one file at a time. A failed setup aborts the
 * process, while a std::exception from reading is an ordinary result of bad input. The library is
 * not closed, so the reader's code stays mapped.
 */
#include "ImagePlugin.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace ZolFuzz {

ImagePlugin::ImagePlugin(const std::string& name)
{
    const std::string path = std::string(ZOL_PLUGIN_DIR) + "/" + name + ".so";
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        std::fprintf(stderr, "ERROR: cannot load %s: %s\n", path.c_str(), ::dlerror());
        std::abort();
    }
    using Create = ZolFB::FrameBufferIO* (*)();
    const auto create = reinterpret_cast<Create>(::dlsym(library, "create"));
    if (!create) std::abort();
    m_io = create();
    if (!m_io) std::abort();
}

void ImagePlugin::readAll(const std::string& path, const ZolFB::FrameBufferIO::ReadRequest& request) const
{
    try
    {
        ZolFB::FBInfo info;
        m_io->getImageInfo(path, info);
    }
    catch (const std::exception&)
    {
    }

    // Declared outside the try block, so buffers stored before readImages threw are still deleted
    // below.
    ZolFB::FrameBufferIO::FrameBufferVector buffers;
    try
    {
        m_io->readImages(buffers, path, request);
    }
    catch (const std::exception&)
    {
    }
    for (ZolFB::FrameBuffer* fb : buffers) delete fb;
}

} // namespace ZolFuzz
