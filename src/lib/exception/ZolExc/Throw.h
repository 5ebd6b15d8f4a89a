#ifndef ZOLEXC_THROW_H
#define ZOLEXC_THROW_H

#include <ZolExc/Exception.h>

#include <ostream>

namespace ZolExc {

// Throws an exception of type E whose message is `parts` streamed in order, so
// a throw is one line:
//     ZolExc::throwWith<ZolFB::IOException>("DPX: cannot open ", path);
template <typename E = Exception, typename... Parts>
[[noreturn]] void throwWith(const Parts&... parts)
{
    E e;
    std::ostream& out = e.stream();
    (out << ... << parts);
    throw e;
}

} // namespace ZolExc

#endif
