#ifndef FOUNDATION_NSLOG_H
#define FOUNDATION_NSLOG_H

// Writes one line to standard error (and the stand-in's capture). The format
// takes %@ for an object (its text: a string's characters, a URL's string, an
// error's description; "(null)" for nil), %lu for NSUInteger, %d, %s and %%.
void NSLog(const char* format, ...);

#endif
