#ifndef QZ_TESTS_SCRIPTTEXTS_H
#define QZ_TESTS_SCRIPTTEXTS_H

#include <string>
#include <vector>

namespace QzTest {

// Texts of every form of the grammar, each a whole compilation unit that
// parses without a report; the tests parse them and the parser's fuzz target
// starts from them.
const std::vector<std::string>& grammarTexts();

} // namespace QzTest

#endif
