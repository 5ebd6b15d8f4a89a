/*
 * Makes a fixture; a failed conversion is a test failure, not an exception.
 */
#include "JpegHarness.h"

#include <gtest/gtest.h>


std::string JpegHarness::convert(const std::string& name, const std::string& arguments) const
{
    const std::string path = dir.file(name);
    EXPECT_NO_THROW(convertTo(path, arguments));
    return path;
}
