#ifndef ZOL_TEST_FILESIZELIMIT_H
#define ZOL_TEST_FILESIZELIMIT_H

#include <sys/resource.h>

namespace ZolTest {

// While it lives, no file this process writes grows beyond `bytes`: writes past
// it fail the way they do on a full disk (SIGXFSZ is ignored for good). The
// previous limit comes back when it goes.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool active() const { return m_active; }

  private:
    rlimit m_saved{};
    bool m_active = false;
};

} // namespace ZolTest

#endif
