#ifndef ZOL_TEST_TESTBUNDLE_H
#define ZOL_TEST_TESTBUNDLE_H

#include <ZolApp/HostBundle.h>

#include <string>

namespace PackageTest {

// The host's bundle with a cache directory of the test's choice, to exercise
// what the bundle base class builds on it.
class TestBundle : public ZolApp::HostBundle
{
  public:
    explicit TestBundle(std::string cacheDirectory = "/cache")
        : HostBundle("/test"), m_cacheDirectory(std::move(cacheDirectory))
    {
    }

    std::string cacheDirectory(const std::string&, const std::string&) override { return m_cacheDirectory; }

  private:
    std::string m_cacheDirectory;
};

} // namespace PackageTest

#endif
