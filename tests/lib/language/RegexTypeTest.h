#ifndef QZ_TESTS_REGEXTYPETEST_H
#define QZ_TESTS_REGEXTYPETEST_H

// Calls of the regex type's functions as call nodes on both thread kinds.

#include "ThreadRunTest.h"

#include "types/RegexType.h"
#include "types/StringType.h"

#include <string>
#include <vector>

namespace QzTest {

class RegexTypeTest : public ThreadRunTest
{
  protected:
    Node* str(const char* text) { return builder.object(s, text ? s->allocate(text) : nullptr); }
    // regex(pattern, flags).
    Node* re(const char* pattern, int flags = RegexType::Extended);
    Node* match(Node* regex, const char* text);
    Node* smatch(Node* regex, const char* text);
    Node* replace(Node* regex, const char* text, const char* replacement);

    const StringType* s = context->stringType;
    const RegexType* r = context->regexType;
    const Type* i = context->intType;
};

} // namespace QzTest

#endif
