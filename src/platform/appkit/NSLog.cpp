/*
 * Formats a line from a small set of directives, then under one lock keeps it in memory and writes
 * it to standard error. Lines of several threads therefore stay whole and have the same order in
 * both places. loggedLines returns a copy of those kept.
 */
#include "Foundation/NSLog.h"

#include "Foundation/NSError.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "StandIn/Scripting.h"

#include <cstdarg>
#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex logMutex;
std::vector<std::string> captured;

std::string describe(const NSObject* object)
{
    if (!object) return "(null)";
    if (auto* string = dynamic_cast<const NSString*>(object)) return string->UTF8String();
    if (auto* url = dynamic_cast<const NSURL*>(object)) return url->absoluteString()->UTF8String();
    if (auto* error = dynamic_cast<const NSError*>(object)) return error->localizedDescription()->UTF8String();
    return std::string("<") + object->className() + ">";
}

} // namespace

// Takes %@, %lu, %d, %s and %%. Each argument is read with the type its directive names, so the
// caller's types must match exactly.
void NSLog(const char* format, ...)
{
    std::string line;
    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            line += *p;
            continue;
        }
        // A % at the very end of the format lands on the terminating zero, which matches no
        // directive and leaves the loop before p can step past it.
        ++p;
        if (*p == '@')
            line += describe(va_arg(arguments, const NSObject*));
        else if (p[0] == 'l' && p[1] == 'u')
            line += std::to_string(va_arg(arguments, unsigned long)), ++p;
        else if (*p == 'd')
            line += std::to_string(va_arg(arguments, int));
        else if (*p == 's')
            line += va_arg(arguments, const char*);
        else if (*p == '%')
            line += '%';
        else
            break; // an unknown directive ends the line rather than read an argument wrongly
    }
    va_end(arguments);
    // Locked only once the line is complete, so describing objects does not hold up other threads.
    const std::lock_guard<std::mutex> lock(logMutex);
    captured.push_back(line);
    std::cerr << line << std::endl;
}

namespace StandIn {

std::vector<std::string> loggedLines()
{
    const std::lock_guard<std::mutex> lock(logMutex);
    return captured;
}

} // namespace StandIn
