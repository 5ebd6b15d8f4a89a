#include "StandardInput.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace PackageTest {

void answerOnStandardInput(const std::string& text)
{
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    if (::write(ends[1], text.data(), text.size()) != ssize_t(text.size()))
        throw std::runtime_error("pipe too small for the answers");
    ::close(ends[1]);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    std::clearerr(stdin);
}

} // namespace PackageTest
