#ifndef XQLINKLAUNCHER_TEST_URLCASES_H
#define XQLINKLAUNCHER_TEST_URLCASES_H

#include <string>

// URLs and whether they are well formed: the parsing tests' table, also the
// seeds of the URL fuzz target.
struct URLCase
{
    std::string url;
    bool wellFormed;
};

inline const URLCase urlCases[] = {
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

#endif
