#ifndef ZOL_TEST_MESSAGEOF_H
#define ZOL_TEST_MESSAGEOF_H

#include <string>

namespace ZolTest {

// What messageOf gives when the call returns.
inline const std::string noException = "(no exception)";

// The message of the `Exception` that `call` throws, or noException when it
// returns; exceptions of other types leave the call.
template <typename Exception, typename Call>
std::string messageOf(Call&& call)
{
    try
    {
        call();
    }
    catch (const Exception& e)
    {
        return e.what();
    }
    return noException;
}

} // namespace ZolTest

#endif
