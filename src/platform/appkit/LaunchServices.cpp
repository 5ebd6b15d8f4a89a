#include "CoreServices/LaunchServices.h"

#include "StandIn/Scripting.h"

#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

bool isSchemeName(const std::string& scheme)
{
    if (scheme.empty()) return false;
    for (char c : scheme)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.'))
            return false;
    // The scheme becomes a file name. The loop has already refused '/', and these two would name a
    // folder.
    return scheme != "." && scheme != "..";
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

CFStringRef CFSTR(const char* text)
{
    static std::mutex mutex;
    // The map is never deleted, so constants stay reachable while other statics are destroyed at
    // exit.
    static std::map<std::string, CFStringRef>* constants = new std::map<std::string, CFStringRef>;
    const std::lock_guard<std::mutex> lock(mutex);
    CFStringRef& constant = (*constants)[text];
    if (!constant) constant = NSString::constant(text);
    return constant;
}

Boolean CFEqual(CFTypeRef first, CFTypeRef second) { return first && first->isEqual(second); }

void CFRelease(CFTypeRef object)
{
    if (object) const_cast<NSObject*>(object)->release();
}

OSStatus LSSetDefaultHandlerForURLScheme(CFStringRef scheme, CFStringRef bundleIdentifier)
{
    if (!scheme || !bundleIdentifier || !isSchemeName(scheme->UTF8String()) || StandIn::root().empty())
        return kLSApplicationNotFoundErr;
    const std::string folder = StandIn::root() + "/handlers";
    ::mkdir(folder.c_str(), 0755);
    std::ofstream(folder + "/" + scheme->UTF8String()) << bundleIdentifier->UTF8String() << '\n';
    return noErr;
}

CFStringRef LSCopyDefaultHandlerForURLScheme(CFStringRef scheme)
{
    if (!scheme || !isSchemeName(scheme->UTF8String()) || StandIn::root().empty()) return nullptr;
    const std::string base = StandIn::root() + "/handlers/" + scheme->UTF8String();
    // A preset wins over what was set. A missing or empty file gives an empty line, which leads to
    // the next source and finally to null.
    std::string handler = firstLine(base + ".preset");
    if (handler.empty()) handler = firstLine(base);
    // Not autoreleased: the caller owns the string and must release it.
    return handler.empty() ? nullptr : NSString::alloc()->initWithUTF8String(handler.c_str());
}
