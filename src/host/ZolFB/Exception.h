#ifndef ZOLFB_EXCEPTION_H
#define ZOLFB_EXCEPTION_H

#include <ZolExc/Exception.h>

namespace ZolFB {

// The frame-buffer library's exceptions: build with "" (or a text), stream the
// message in with <<, throw a copy.
class Exception : public ZolExc::Exception
{
  public:
    explicit Exception(const char* message = "") : ZolExc::Exception(message) {}
};

// A file that cannot be opened, read or written.
class IOException : public Exception
{
  public:
    explicit IOException(const char* message = "") : Exception(message) {}
};

// A request the library or a plug-in does not support.
class UnsupportedException : public Exception
{
  public:
    explicit UnsupportedException(const char* message = "") : Exception(message) {}
};

} // namespace ZolFB

#endif
