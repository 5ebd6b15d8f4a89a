#ifndef ZOL_TEST_SCOPEDENV_H
#define ZOL_TEST_SCOPEDENV_H

#include <string>

namespace ZolTest
{

// Sets an environment variable (null: removes it) while it lives, for example a
// plug-in's option variable around its loading; the previous value, or its
// absence, comes back when it goes.
class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::string m_previous;
    bool m_hadValue;
};

} // namespace ZolTest

#endif
