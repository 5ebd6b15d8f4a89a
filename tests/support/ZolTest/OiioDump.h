#ifndef ZOL_TEST_OIIODUMP_H
#define ZOL_TEST_OIIODUMP_H

#include <string>
#include <vector>

namespace ZolTest {

// The samples of an image file as OpenImageIO decodes them (`oiiotool
// --dumpdata`): every channel of every pixel, rows from the top; integer
// files give their integer values, float files their floats.
std::vector<double> oiioSamples(const std::string& path);

} // namespace ZolTest

#endif
