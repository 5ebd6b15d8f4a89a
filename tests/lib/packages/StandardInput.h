#ifndef ZOL_TEST_STANDARDINPUT_H
#define ZOL_TEST_STANDARDINPUT_H

#include <string>

namespace PackageTest {

// Makes standard input a pipe that holds `text` and then ends, as a user
// typing the answers and closing the terminal would.
void answerOnStandardInput(const std::string& text);

} // namespace PackageTest

#endif
