#ifndef ZOL_TEST_TEMPDIR_H
#define ZOL_TEST_TEMPDIR_H

#include <string>

namespace ZolTest {

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Runs a shell command, returns its exit status and (optionally) its standard output.
int run(const std::string& command, std::string* output = nullptr);

// Path of a program built by this project ("zolhost").
std::string toolPath(const std::string& name);

} // namespace ZolTest

#endif
