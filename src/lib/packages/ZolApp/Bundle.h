#ifndef ZOLAPP_BUNDLE_H
#define ZOLAPP_BUNDLE_H

#include <ZolPlugin/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZolApp {

// The application bundle as the package manager sees it: the host derives the
// concrete bundle and fills the pure operations; the first bundle made in the
// process becomes the main bundle. The order of the virtual operations is the
// host's layout and must not change.
class ZOL_PLUGIN_EXPORT Bundle
{
  public:
    Bundle(const std::string& appName, uint64_t majorVersion, uint64_t minorVersion, uint64_t revision,
           bool flag1, bool flag2);
    virtual ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    virtual std::string applicationDir() = 0;
    virtual std::string executablePath(const std::string& name) = 0;
    // Slots of the host's own bundle that nothing here calls.
    virtual void hostOperation4() = 0;
    virtual void hostOperation5() = 0;
    virtual void hostOperation6() = 0;
    // The support directories, in search order, for a sub-folder name.
    virtual std::vector<std::string> searchPath(const std::string& name) = 0;
    virtual void hostOperation8() = 0;
    virtual void hostOperation9() = 0;
    virtual void hostOperation10() = 0;
    virtual void hostOperation11() = 0;
    virtual std::string cacheDirectory(const std::string& cacheName, const std::string& itemName) = 0;
    virtual void hostOperation13() = 0;
    virtual void hostOperation14() = 0;
    virtual void hostOperation15() = 0;
    virtual std::string getEnvVar(const std::string& name, const std::string& defaultValue);
    virtual void hostOperation17() = 0;
    virtual void hostOperation18() = 0;
    virtual std::string userHome();
    virtual std::string userMovies();
    virtual std::string userMusic();
    virtual std::string userPictures();
    virtual void hostOperation23() = 0;
    virtual void hostOperation24() = 0;
    virtual void rescanCache(const std::string& cacheName);
    virtual bool hasCacheItem(const std::string& cacheName, const std::string& itemName);
    virtual std::string cacheItemPath(const std::string& cacheName, const std::string& itemName);
    virtual void addCacheItem(const std::string& cacheName, const std::string& itemName, uint64_t size);
    virtual std::string permissionForFileAccess(const std::string& path, bool flag) const;
    virtual void* beginFileAccessWithPermission(const std::string& permission) const;
    virtual void endFileAccessWithPermission(void* handle) const;

    static Bundle* m_mainBundle;

    std::string m_appName;
    uint64_t m_majorVersion;
    uint64_t m_minorVersion;
    uint64_t m_revision;
    std::string m_majorVersionString;
    std::string m_versionString;
    bool m_flag1;
    bool m_flag2;
};

} // namespace ZolApp

#endif
