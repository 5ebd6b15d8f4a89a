/*
 * Loads a plug-in library and creates one object through its exported function. Both constructors
 * look up the symbols through open() and differ in whether the create function takes a mode. The
 * loader owns the library and the object.
 */
#include "ZolTest/PluginLoader.h"

#include <dlfcn.h>
#include <stdexcept>

namespace ZolTest {

std::string pluginPath(const std::string& name)
{
    // A name with a slash is taken as a path already.
    if (name.find('/') != std::string::npos) return name;
    return std::string(ZOL_PLUGIN_DIR) + "/" + name + ".so";
}

PluginLoader::PluginLoader(const std::string& name, const char* createSymbol, const char* destroySymbol)
{
    m_object = reinterpret_cast<void* (*)()>(open(name, createSymbol, destroySymbol))();
}

PluginLoader::PluginLoader(const std::string& name, int mode)
{
    void* create = open(name, "output_module_create", "output_module_destroy");
    m_object = reinterpret_cast<void* (*)(int)>(create)(mode);
}

void* PluginLoader::open(const std::string& name, const char* createSymbol, const char* destroySymbol)
{
    const std::string path = pluginPath(name);
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
    void* create = dlsym(m_handle, createSymbol);
    m_destroy = reinterpret_cast<void (*)(void*)>(dlsym(m_handle, destroySymbol));
    if (!create || !m_destroy)
    {
        // The constructor is about to throw, so the destructor will not close the library.
        dlclose(m_handle);
        throw std::runtime_error(path + " lacks " + createSymbol + "/" + destroySymbol);
    }
    return create;
}

PluginLoader::~PluginLoader()
{
    // The object's code lives in the library, so it must go before dlclose.
    m_destroy(m_object);
    dlclose(m_handle);
}

void* PluginLoader::symbol(const char* name) const { return dlsym(m_handle, name); }

void PluginLoader::destroy(void* object) const { m_destroy(object); }

} // namespace ZolTest
