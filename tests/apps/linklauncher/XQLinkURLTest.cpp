// URLs are checked against the generic URI syntax and shown escaped.
#include "URLCases.h"
#include "XQLinkURL.h"

#include <gtest/gtest.h>

TEST(XQLinkURL, OnlyWellFormedURLsParse)
{
    for (const URLCase& c : urlCases) EXPECT_EQ(isWellFormedURL(c.url), c.wellFormed) << printable(c.url);
}

TEST(XQLinkURL, LogTextHasNoControlCharacters)
{
    EXPECT_EQ(printable(std::string("xqlink://a\nINFO: forged\r\t\x7f\\")),
              "xqlink://a\\x0aINFO: forged\\x0d\\x09\\x7f\\\\");
    EXPECT_EQ(printable(std::string("plain://text?x=1")), "plain://text?x=1");
}
