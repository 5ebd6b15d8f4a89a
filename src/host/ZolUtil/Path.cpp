/*
 * Examines paths, asks the system about the files behind them and brings paths to a normal form.
 * pathConform() works on the text alone, so it does not resolve symbolic links. It first asks
 * pathIsURL(), because its slash rules would otherwise squash the "//" of a URL.
 */
#include "ZolUtil/Path.h"

#include <lattix/string_algo.h>
#include <lattix/tokenize.h>

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZolUtil {

bool pathIsURL(const std::string& path)
{
    const std::string::size_type colon = path.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    // The cast is needed because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    for (std::string::size_type i = 1; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a dangling link counts as missing.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool isWritable(const std::string& path)
{
    // A path that does not exist yet is not writable, even if its directory would allow creating
    // it.
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

std::FILE* fopen(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

std::string extension(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    const std::string::size_type dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/c" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

std::string basename(const std::string& path)
{
    return lattix::basename(path);
}

std::string pathConform(const std::string& path)
{
    if (path.empty() || pathIsURL(path)) return path;
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const bool absolute = slashed[0] == '/';

    std::vector<std::string> parts;
    lattix::tokenize(parts, slashed, "/");
    std::vector<std::string> kept;
    // "/a/./b/../c" keeps a, skips ".", adds b, drops it at ".." and adds c, giving "/a/c". A
    // relative "../../x" keeps both "..", while "/../x" becomes "/x".
    for (const std::string& part : parts)
    {
        if (part == ".") continue;
        if (part == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (!(part == ".." && absolute)) // nothing lies above the root
            kept.push_back(part);
    }

    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i)
        result += (i ? "/" : "") + kept[i];
    // "a/.." leaves no components and becomes ".".
    return result.empty() ? "." : result;
}

} // namespace ZolUtil
