#ifndef ZOLIMG_IFFEXC_H
#define ZOLIMG_IFFEXC_H

#include <ZolExc/Exception.h>

namespace ZolImg {

// Failures of the float-image file readers and writers; the message starts
// with "ZolImg::IffExc: " and says what went wrong after it.
class IffExc : public ZolExc::Exception
{
  public:
    IffExc() : ZolExc::Exception("ZolImg::IffExc: ") {}
};

} // namespace ZolImg

#endif
