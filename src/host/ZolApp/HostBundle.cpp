#include "ZolApp/HostBundle.h"

namespace ZolApp {

HostBundle::HostBundle(const std::string& root, const std::string& programs)
    : Bundle("XQ", 4, 2, 1, false, false), m_root(root), m_programs(programs.empty() ? root + "/app/bin" : programs)
{
}

std::vector<std::string> HostBundle::supportDirectories() const { return {m_root + "/user", m_root + "/app"}; }

std::string HostBundle::applicationDir() { return m_root + "/app"; }

std::string HostBundle::executablePath(const std::string& name) { return m_programs + "/" + name; }

std::vector<std::string> HostBundle::searchPath(const std::string& name)
{
    std::vector<std::string> paths;
    for (const std::string& directory : supportDirectories()) paths.push_back(directory + "/" + name);
    return paths;
}

std::string HostBundle::cacheDirectory(const std::string&, const std::string&) { return m_root + "/cache"; }

} // namespace ZolApp
