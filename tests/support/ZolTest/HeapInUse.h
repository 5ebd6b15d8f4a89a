#ifndef ZOL_TEST_HEAPINUSE_H
#define ZOL_TEST_HEAPINUSE_H

#include <cstddef>

namespace ZolTest
{

// The bytes the program holds on the malloc heap: a count that tests compare
// before and after some work to see that it keeps nothing, or little.
std::size_t heapInUse();

} // namespace ZolTest

#endif
