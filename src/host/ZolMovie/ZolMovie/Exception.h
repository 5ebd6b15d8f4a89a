#ifndef ZOLMOVIE_EXCEPTION_H
#define ZOLMOVIE_EXCEPTION_H

#include <ZolExc/Exception.h>

namespace ZolMovie {

// Thrown by movie readers and writers for files that are not of their kind or
// cannot be opened.
class IOException : public ZolExc::Exception
{
  public:
    explicit IOException(const char* message = "") : ZolExc::Exception(message) {}
};

} // namespace ZolMovie

#endif
