#ifndef ZOLAPP_HOSTBUNDLE_H
#define ZOLAPP_HOSTBUNDLE_H

#include <ZolApp/Bundle.h>

#include <string>
#include <vector>

namespace ZolApp {

// The host's application bundle in small, laid out under a root folder:
//   <root>/app                 the application's directory
//   <root>/app/bin/<name>      its programs (or <programs>/<name> when a
//                              folder of programs is given)
//   <root>/user/<name>         the user's support folder of <name>, searched first
//   <root>/app/<name>          the application's own support folder of <name>
//   <root>/cache               the caches
// Nothing is created; a test makes the folders it needs.
class HostBundle : public Bundle
{
  public:
    explicit HostBundle(const std::string& root, const std::string& programs = "");

    // The support directories, in search order (`searchPath` of a name is
    // each of them followed by "/" and the name).
    std::vector<std::string> supportDirectories() const;

    std::string applicationDir() override;
    std::string executablePath(const std::string& name) override;
    std::vector<std::string> searchPath(const std::string& name) override;
    std::string cacheDirectory(const std::string& cacheName, const std::string& itemName) override;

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
    std::string m_root;
    std::string m_programs;
};

} // namespace ZolApp

#endif
