#ifndef ZOLUTIL_PLUGINREGISTRY_H
#define ZOLUTIL_PLUGINREGISTRY_H

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace ZolUtil {

// The host's registry of plug-in objects of one kind (image or movie I/O):
// objects kept in sort-key order, found by file extension and capability, and
// the loader that opens plug-in libraries named `<prefix>*.so` with dlopen,
// calls their `create` and registers the object with their `destroy`.
// Thread-safe; objects stay owned by the registry until unloadAll().
template <typename Plugin>
class PluginRegistry
{
  public:
    using CreateFunction = Plugin* (*)();
    using DestroyFunction = void (*)(Plugin*);
    // Called on each object a library's `create` returned, with the library's path.
    using StartFunction = void (*)(Plugin*, const std::string& path);

    PluginRegistry(const char* prefix, const char* kind, StartFunction start = nullptr)
        : m_prefix(prefix), m_kind(kind), m_start(start)
    {
    }
    ~PluginRegistry() { unloadAll(); }
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // Registers an object once; it is destroyed with `destroy`, or deleted when null.
    void add(Plugin* plugin, DestroyFunction destroy = nullptr) { insert({plugin, destroy, nullptr}); }

    // The first plug-in (by sort key, then registration) with a type of this
    // extension that has any of `capabilities`, or null.
    Plugin* find(const std::string& extension, unsigned int capabilities)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.plugin->findType(extension, capabilities)) return e.plugin;
        return nullptr;
    }

    std::vector<Plugin*> plugins()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Plugin*> result;
        for (const Entry& e : m_entries) result.push_back(e.plugin);
        return result;
    }

    // Loads every plug-in library of the ':'-separated directories (default:
    // ZOL_PLUGIN_PATH). A library that cannot be loaded, lacks an entry point,
    // or whose `create` fails is skipped with one "WARNING: " line. Returns the
    // number of objects added.
    int load(const std::string& directories)
    {
        std::string list = directories;
        if (list.empty())
            if (const char* env = std::getenv("ZOL_PLUGIN_PATH")) list = env;
        int loaded = 0;
        size_t start = 0;
        while (start <= list.size())
        {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            const std::string directory = list.substr(start, end - start);
            start = end + 1;
            if (directory.empty()) continue;
            for (const std::string& name : libraryNames(directory))
                if (loadLibrary(directory + "/" + name)) ++loaded;
        }
        return loaded;
    }

    // Destroys every object, then closes the libraries, latest first.
    void unloadAll()
    {
        std::vector<Entry> entries;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            entries.swap(m_entries);
        }
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        {
            if (it->destroy)
                it->destroy(it->plugin);
            else
                delete it->plugin;
        }
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->library) dlclose(it->library);
    }

  private:
    struct Entry
    {
        Plugin* plugin;
        DestroyFunction destroy;
        void* library; // dlopen handle, null for objects added directly
    };

    void insert(const Entry& entry)
    {
        if (!entry.plugin) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.plugin == entry.plugin) return;
        // Equal sort keys keep their registration order.
        auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, [](const Entry& a, const Entry& b) {
            return a.plugin->sortKey() < b.plugin->sortKey();
        });
        m_entries.insert(at, entry);
    }

    std::vector<std::string> libraryNames(const std::string& directory) const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(directory.c_str());
        if (!dir) return names;
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > m_prefix.size() + 3 && name.compare(0, m_prefix.size(), m_prefix) == 0 &&
                name.compare(name.size() - 3, 3, ".so") == 0)
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    bool loadLibrary(const std::string& path)
    {
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            const char* error = dlerror();
            warn(path, std::string("not loaded: ") + (error ? error : "unknown error"));
            return false;
        }
        auto create = reinterpret_cast<CreateFunction>(dlsym(library, "create"));
        auto destroy = reinterpret_cast<DestroyFunction>(dlsym(library, "destroy"));
        if (!create || !destroy)
        {
            warn(path, "lacks its create or destroy entry point");
            dlclose(library);
            return false;
        }
        Plugin* plugin = nullptr;
        try
        {
            plugin = create();
            if (plugin && m_start) m_start(plugin, path);
        }
        catch (const std::exception& e)
        {
            warn(path, std::string("failed to start: ") + e.what());
            destroyQuietly(destroy, plugin);
        }
        catch (...)
        {
            warn(path, "failed to start");
            destroyQuietly(destroy, plugin);
        }
        if (!plugin)
        {
            dlclose(library);
            return false;
        }
        insert({plugin, destroy, library});
        return true;
    }

    static void destroyQuietly(DestroyFunction destroy, Plugin*& plugin)
    {
        try
        {
            destroy(plugin);
        }
        catch (...)
        {
        }
        plugin = nullptr;
    }

    void warn(const std::string& path, const std::string& problem) const
    {
        std::cerr << "WARNING: " << m_kind << " plug-in " << path << " " << problem << std::endl;
    }

    const std::string m_prefix;
    const std::string m_kind;
    const StartFunction m_start;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace ZolUtil

#endif
