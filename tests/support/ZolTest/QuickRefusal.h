#ifndef ZOL_TEST_QUICKREFUSAL_H
#define ZOL_TEST_QUICKREFUSAL_H

#include <ZolTest/MeasuredRun.h>

#include <gtest/gtest.h>

#include <string>

namespace ZolTest {

// Expects a host run over a damaged file to have failed with exactly one
// error line, holding `error`, at once and without a large allocation.
inline void expectQuickRefusal(const MeasuredRun& run, const std::string& error)
{
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(countLines(run.output, "ERROR: "), 1);
    EXPECT_NE(run.output.find(error), std::string::npos);
    EXPECT_LT(run.seconds, 5.0);
    EXPECT_LT(run.peakMemoryMiB, 300);
}

} // namespace ZolTest

#endif
