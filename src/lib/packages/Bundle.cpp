#include "ZolApp/Bundle.h"

#include <ZolUtil/Path.h>

#include <boost/filesystem/path.hpp>

#include <cstdlib>

namespace ZolApp {

Bundle* Bundle::m_mainBundle = nullptr;

Bundle::Bundle(const std::string& appName, uint64_t majorVersion, uint64_t minorVersion, uint64_t revision,
               bool flag1, bool flag2)
    : m_appName(appName), m_majorVersion(majorVersion), m_minorVersion(minorVersion), m_revision(revision),
      m_majorVersionString(std::to_string(majorVersion)),
      m_versionString(std::to_string(majorVersion) + "." + std::to_string(minorVersion)), m_flag1(flag1),
      m_flag2(flag2)
{
    if (!m_mainBundle) m_mainBundle = this;
}

Bundle::~Bundle()
{
    if (m_mainBundle == this) m_mainBundle = nullptr;
}

std::string Bundle::getEnvVar(const std::string& name, const std::string& defaultValue)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : defaultValue;
}

std::string Bundle::userHome() { return getEnvVar("HOME", "/"); }

std::string Bundle::userMovies() { return userHome() + "/Movies"; }

std::string Bundle::userMusic() { return userHome() + "/Music"; }

std::string Bundle::userPictures() { return userHome() + "/Pictures"; }

void Bundle::rescanCache(const std::string&) {}

bool Bundle::hasCacheItem(const std::string& cacheName, const std::string& itemName)
{
    const std::string path = cacheItemPath(cacheName, itemName);
    return !path.empty() && ZolUtil::fileExists(path);
}

std::string Bundle::cacheItemPath(const std::string& cacheName, const std::string& itemName)
{
    return (boost::filesystem::path(cacheDirectory(cacheName, itemName)) / cacheName / itemName).string();
}

void Bundle::addCacheItem(const std::string& cacheName, const std::string& itemName, uint64_t)
{
    cacheItemPath(cacheName, itemName);
}

std::string Bundle::permissionForFileAccess(const std::string&, bool) const { return {}; }

void* Bundle::beginFileAccessWithPermission(const std::string&) const { return nullptr; }

void Bundle::endFileAccessWithPermission(void*) const {}

} // namespace ZolApp
