#ifndef XQLINKLAUNCHER_XQLINKURL_H
#define XQLINKLAUNCHER_XQLINKURL_H

#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>

#include <string>

// A URL is data only: it is checked against the generic URI syntax before it
// is handed on, and only ever shown escaped.

// The scheme the launcher owns, with its separator.
inline const char* const xqlinkPrefix = "xqlink://";

// Whether `text` is an absolute URI as RFC 3986 writes it: a scheme, then
// only the characters its parts allow, with every '%' starting two hex
// digits. Spaces, control characters, non-ASCII bytes and bad escapes fail.
bool isWellFormedURL(const std::string& text);

// Autoreleased: the URL of `text` when it is well formed, nil otherwise (and for nil).
NSURL* wellFormedURL(const NSString* text);

// `text` for a log line: control characters and the backslash as escapes
// ("\n" as "\x0a", "\" as "\\"), so a URL cannot start a line of its own.
std::string printable(const std::string& text);
// Autoreleased; nil stays nil.
NSString* printable(const NSString* text);

#endif
