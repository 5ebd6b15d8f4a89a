#ifndef QZ_TESTS_PYTHONLINES_H
#define QZ_TESTS_PYTHONLINES_H

#include <string>
#include <vector>

namespace QzTest {

// Each line python3 prints for the program: the independent reference many
// tests compare with. Empty when python3 fails.
std::vector<std::string> pythonLines(const std::string& program);

} // namespace QzTest

#endif
