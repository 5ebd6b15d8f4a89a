#ifndef ZOL_TEST_TESTBUNDLE_H
#define ZOL_TEST_TESTBUNDLE_H

#include <ZolApp/Bundle.h>

#include <string>
#include <vector>

namespace PackageTest {

// A bundle that only supplies what the base class needs: a cache directory.
class TestBundle : public ZolApp::Bundle
{
  public:
    explicit TestBundle(std::string cacheDirectory = "/cache")
        : Bundle("Test", 1, 2, 3, true, false), m_cacheDirectory(std::move(cacheDirectory))
    {
    }

    std::string applicationDir() override { return "/app"; }
    std::string executablePath(const std::string& name) override { return "/app/" + name; }
    std::vector<std::string> searchPath(const std::string&) override { return {}; }
    std::string cacheDirectory(const std::string&, const std::string&) override { return m_cacheDirectory; }
    void hostOperation4() override {}
    void hostOperation5() override {}
    void hostOperation6() override {}
    void hostOperation8() override {}
    void hostOperation9() override {}
    void hostOperation10() override {}
    void hostOperation11() override {}
    void hostOperation13() override {}
    void hostOperation14() override {}
    void hostOperation15() override {}
    void hostOperation17() override {}
    void hostOperation18() override {}
    void hostOperation23() override {}
    void hostOperation24() override {}

  private:
    std::string m_cacheDirectory;
};

} // namespace PackageTest

#endif
