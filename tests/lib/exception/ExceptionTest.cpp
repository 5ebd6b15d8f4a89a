/*
 * Pins how an exception gathers its message from constructor text, streamed values and edits
 * through str(), and how printing puts a prefix on each line. Streamed text has to be part of the
 * message whenever it is read, copied or edited, so the tests do these at different points. The
 * last test builds and throws a derived type in one call.
 */
#include <ZolExc/Exception.h>
#include <ZolExc/Throw.h>

#include <gtest/gtest.h>
#include <sstream>

using ZolExc::Exception;

namespace {

std::string printed(const Exception& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

} // namespace

TEST(Exception, EmptyMessagePrintsPrefixAndEndOfLine)
{
    Exception e;
    EXPECT_STREQ(e.what(), "");
    EXPECT_EQ(printed(e), "ERROR: \n");
}

TEST(Exception, StreamedTextFoldsOnceInOrder)
{
    Exception e("a");
    e << "b" << 7;
    EXPECT_STREQ(e.what(), "ab7");
    // Reading a second time must not append the streamed part again.
    EXPECT_STREQ(e.what(), "ab7");
    e << "c";
    EXPECT_EQ(e.str(), "ab7c");
}

TEST(Exception, CopyFoldsTheSource)
{
    Exception source;
    source << "Incomplete EXR file: " << 12 << " bytes";
    const Exception copy(source);
    // Reading through a const reference must still give the complete text.
    EXPECT_EQ(static_cast<const Exception&>(source).str(), "Incomplete EXR file: 12 bytes");
    EXPECT_STREQ(copy.what(), source.what());
}

TEST(Exception, ThrownCopyCarriesTheMessage)
{
    try
    {
        Exception e;
        e << "cannot open " << "x.exr";
        throw e;
    }
    catch (const ZolExc::Exception& caught)
    {
        EXPECT_STREQ(caught.what(), "cannot open x.exr");
    }
}

TEST(Exception, TextAppendedThroughStrComesAfterStreamedText)
{
    Exception e("start ");
    e << "streamed";
    // The streamed text has to be in the string before the reference is handed out, or " appended"
    // would land ahead of it.
    e.str() += " appended";
    EXPECT_STREQ(e.what(), "start streamed appended");
}

TEST(Exception, PrintingPrefixesEveryLine)
{
    // A carriage return and a newline each end a line, so "\r\n" leaves an empty prefixed line
    // between them. A break at the very end adds no further line.
    const struct { const char* message; const char* expected; } cases[] = {
        {"two\nwords", "ERROR: two\nERROR: words\n"},
        {"ends with break\n", "ERROR: ends with break\n"},
        {"cr\r\nlf", "ERROR: cr\nERROR: \nERROR: lf\n"},
        {"plain", "ERROR: plain\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(Exception(c.message)), c.expected) << c.message;
}

namespace {

class DerivedException : public Exception
{
};

} // namespace

TEST(ThrowWith, StreamsEveryPartIntoTheGivenType)
{
    try
    {
        ZolExc::throwWith<DerivedException>("DPX: bad image size ", 0, " x ", 1.5, ": ", std::string("a.dpx"));
    }
    catch (const DerivedException& e)
    {
        EXPECT_STREQ(e.what(), "DPX: bad image size 0 x 1.5: a.dpx");
        return;
    }
    // Reached only when nothing was thrown, since the handler returns.
    FAIL() << "no DerivedException";
}
