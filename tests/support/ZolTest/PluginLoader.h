#ifndef ZOL_TEST_PLUGINLOADER_H
#define ZOL_TEST_PLUGINLOADER_H

#include <string>

namespace ZolTest {

// The host's plug-in loader in small: dlopen the library from the build's
// plug-in folder, call its `create`, and on destruction call `destroy` with the
// object and close the library.
class PluginLoader
{
  public:
    // `name` is the deliverable's name ("fmt_exr"); a path with '/' is used as is.
    explicit PluginLoader(const std::string& name, const char* createSymbol = "create",
                          const char* destroySymbol = "destroy");
    // An output plug-in: its module is made with output_module_create(mode)
    // (null for a mode it does not offer) and goes with output_module_destroy.
    PluginLoader(const std::string& name, int mode);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    template <typename T> T* object() const { return static_cast<T*>(m_object); }
    void* symbol(const char* name) const;
    // Calls `destroy` on a pointer of the caller's choice (null included).
    void destroy(void* object) const;

  private:
    // Opens the library and finds both entry points; returns the create symbol.
    void* open(const std::string& name, const char* createSymbol, const char* destroySymbol);

    void* m_handle = nullptr;
    void* m_object = nullptr;
    void (*m_destroy)(void*) = nullptr;
};

std::string pluginPath(const std::string& name);

} // namespace ZolTest

#endif
