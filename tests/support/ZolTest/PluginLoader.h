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
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    template <typename T> T* object() const { return static_cast<T*>(m_object); }
    void* symbol(const char* name) const;
    // Calls `destroy` on a pointer of the caller's choice (null included).
    void destroy(void* object) const;

  private:
    void* m_handle = nullptr;
    void* m_object = nullptr;
    void (*m_destroy)(void*) = nullptr;
};

std::string pluginPath(const std::string& name);

} // namespace ZolTest

#endif
