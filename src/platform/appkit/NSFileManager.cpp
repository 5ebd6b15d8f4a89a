/*
 * Turns paths into display names and reads application bundles from disk. Both ways to a bundle,
 * from a URL or from the running program's own path, end in load, which scans Info.plist once into
 * a map. Later queries use that map and the folder without reading the disk again. A bundle or key
 * that is not found gives nil.
 */
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <unistd.h>

namespace {

NSString* autoreleased(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }

// "/Apps/Foo.app//" becomes "/Apps/Foo.app"; the size test leaves a lone "/" as it is.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/Apps/Foo.app/" gives "Foo.app", text without a slash comes back whole, and "/" gives an empty
// name.
std::string lastComponent(const std::string& path)
{
    const std::string trimmed = withoutTrailingSlash(path);
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The text between `open` and `close` from `at`; advances `at` past it.
bool nextElement(const std::string& text, const std::string& open, const std::string& close, std::size_t& at,
                 std::string& content)
{
    // Both searches must succeed before `at` or `content` changes, so a failed call leaves them as
    // they were.
    const std::size_t start = text.find(open, at);
    if (start == std::string::npos) return false;
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) return false;
    content = text.substr(start + open.size(), end - start - open.size());
    at = end + close.size();
    return true;
}

} // namespace

NSFileManager* NSFileManager::defaultManager()
{
    static NSFileManager* manager = new NSFileManager();
    return manager;
}

NSString* NSFileManager::displayNameAtPath(const NSString* path) const
{
    std::string name = lastComponent(path ? path->UTF8String() : "");
    // "Foo.app" shows as "Foo", while a name that is just ".app" is kept rather than emptied.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0) name.resize(name.size() - 4);
    return autoreleased(name);
}

NSString* NSHomeDirectory()
{
    const char* home = std::getenv("HOME");
    return autoreleased(home ? home : "/");
}

NSBundle* NSBundle::load(const std::string& folder)
{
    std::ifstream in(folder + "/Contents/Info.plist");
    if (!in) return nil;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NSBundle* bundle = new NSBundle();
    bundle->m_folder = folder;
    std::size_t at = 0;
    // Each search starts where the last one ended, so the loop moves forward and stops at the
    // first key or string it cannot find. A repeated key keeps its last value.
    for (std::string key, value; nextElement(text, "<key>", "</key>", at, key) &&
                                 nextElement(text, "<string>", "</string>", at, value);)
        bundle->m_info[key] = value;
    bundle->autorelease();
    return bundle;
}

NSBundle* NSBundle::bundleWithURL(const NSURL* url)
{
    if (!url || !url->isFileURL()) return nil;
    return load(withoutTrailingSlash(url->path()->UTF8String()));
}

NSBundle* NSBundle::mainBundle()
{
    char program[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return nil;
    const std::string path(program, static_cast<std::size_t>(length));
    const std::string marker = "/Contents/MacOS/";
    const std::size_t at = path.rfind(marker);
    // The program must lie directly in the MacOS folder: "/Apps/Foo.app/Contents/MacOS/Foo" gives
    // "/Apps/Foo.app", but one folder deeper gives nil.
    if (at == std::string::npos || path.find('/', at + marker.size()) != std::string::npos) return nil;
    return load(path.substr(0, at));
}

NSString* NSBundle::objectForInfoDictionaryKey(const char* key) const
{
    const auto found = m_info.find(key);
    return found == m_info.end() ? nil : autoreleased(found->second);
}

NSString* NSBundle::bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier"); }

NSString* NSBundle::executablePath() const
{
    // The path is put together from the plist entry alone; whether the program exists is not
    // checked here.
    const auto found = m_info.find("CFBundleExecutable");
    return found == m_info.end() ? nil : autoreleased(m_folder + "/Contents/MacOS/" + found->second);
}
