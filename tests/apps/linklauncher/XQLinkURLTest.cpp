// URLs are checked against the generic URI syntax and shown escaped.
#include "XQLinkURL.h"

#include <gtest/gtest.h>

TEST(XQLinkURL, OnlyWellFormedURLsParse)
{
    const struct { std::string url; bool wellFormed; } cases[] = {
        {"xqlink://host/path/to?q=1&r=a;b#frag", true},
        {"xqlink://a/b", true},
        {"xqlink://user:pw@host:8080/p", true},
        {"xqlink://[::1]:80/x", true},
        {"xqlink:relative/path", true},
        {"xqlink://open?x=1;touch%20canary", true},
        {"xqlink://a/$(touch%20canary)/'quoted'", true},
        {"xqlink://a/%60touch%20canary%60%22", true},
        {"xqlink://", true},
        {"xqlink://a b", false},          // space
        {"xqlink://a/\tb", false},        // control character
        {"xqlink://a/\nforged line", false},
        {std::string("xqlink://a/\0b", 13), false},
        {"xqlink://a/`cmd`", false},      // backtick
        {"xqlink://a/\"q\"", false},      // double quote
        {"xqlink://a/%", false},          // cut escape
        {"xqlink://a/%4", false},
        {"xqlink://a/%zz", false},        // not hex
        {"xqlink://a/\xc3\xa9", false},   // non-ASCII
        {"xqlink://a/b#c#d", false},      // second fragment mark
        {"xqlink://host:80x/", false},    // port not a number
        {"xqlink://[::1/x", false},       // unclosed literal
        {"xqlink://a/{x}", false},
        {"xqlink://a\\b", false},
        {"1xq://a", false},               // scheme starts with a digit
        {"://a", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isWellFormedURL(c.url), c.wellFormed) << printable(c.url);
}

TEST(XQLinkURL, LogTextHasNoControlCharacters)
{
    EXPECT_EQ(printable(std::string("xqlink://a\nINFO: forged\r\t\x7f\\")),
              "xqlink://a\\x0aINFO: forged\\x0d\\x09\\x7f\\\\");
    EXPECT_EQ(printable(std::string("plain://text?x=1")), "plain://text?x=1");
}
