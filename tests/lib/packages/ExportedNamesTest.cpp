// mov_ffmpeg exports the package manager, the settings store and the
// application support to the callers that load it.
#include <ZolTest/PluginLoader.h>

#include <cxxabi.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::string demangled(const char* symbol)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 ? name.get() : symbol;
}

} // namespace

TEST(PackageExports, MovFFmpegExportsThePackageNames)
{
    void* plugin = dlopen(ZolTest::pluginPath("mov_ffmpeg").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    // Each symbol with the name it stands for, so the table reads as C++.
    const std::pair<const char*, const char*> names[] = {
        {"_ZN2Xq14PackageManagerC1Ev", "Xq::PackageManager::PackageManager()"},
        {"_ZN2Xq14PackageManager15loadPackageInfoERK7QString", "Xq::PackageManager::loadPackageInfo(QString const&)"},
        {"_ZN2Xq14PackageManager21findPackageIndexByZipERK7QString",
         "Xq::PackageManager::findPackageIndexByZip(QString const&)"},
        {"_ZN2Xq14PackageManager7yesOrNoEPKcS2_RK7QStringS2_",
         "Xq::PackageManager::yesOrNo(char const*, char const*, QString const&, char const*)"},
        {"_ZN2Xq14PackageManager13m_ignorePrefsE", "Xq::PackageManager::m_ignorePrefs"},
        {"_ZTVN2Xq14PackageManagerE", "vtable for Xq::PackageManager"},
        {"_ZN2Xq10XqSettings14globalSettingsEv", "Xq::XqSettings::globalSettings()"},
        {"_ZN2Xq10XqSettings8setValueERK7QStringRK8QVariant",
         "Xq::XqSettings::setValue(QString const&, QVariant const&)"},
        {"_ZNK2Xq10XqSettings5valueERK7QStringRK8QVariant",
         "Xq::XqSettings::value(QString const&, QVariant const&) const"},
        {"_ZN2Xq16assembleSettingsER4QMapI7QString8QVariantEPKcRKS1_",
         "Xq::assembleSettings(QMap<QString, QVariant>&, char const*, QString const&)"},
        {"_ZN6ZolApp6Bundle12m_mainBundleE", "ZolApp::Bundle::m_mainBundle"},
        {"_ZN6ZolApp6BundleC2ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEmmmbb",
         "ZolApp::Bundle::Bundle(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > "
         "const&, unsigned long, unsigned long, unsigned long, bool, bool)"},
        {"_ZTIN6ZolApp6BundleE", "typeinfo for ZolApp::Bundle"},
        {"_ZN13ZolQtCoreUtil4UTF88qconvertB5cxx11ERK7QString", "ZolQtCoreUtil::UTF8::qconvert[abi:cxx11](QString const&)"},
        {"_ZN13ZolQtCoreUtil4UTF88qconvertEPKc", "ZolQtCoreUtil::UTF8::qconvert(char const*)"},
        {"_ZN2Xq14PackageManager14installPackageERNS0_7PackageE",
         "Xq::PackageManager::installPackage(Xq::PackageManager::Package&)"},
        {"_ZN2Xq14PackageManager10swapAppDirERK5QListI7QStringEb",
         "Xq::PackageManager::swapAppDir(QList<QString> const&, bool)"},
        {"_ZN2Xq11extractFileEPvRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
         "Xq::extractFile(void*, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > "
         "const&)"},
        {"ZOL_DEPLOY_INITIALIZE", "ZOL_DEPLOY_INITIALIZE"},
        {"ZOL_DEPLOY_SHOW_PROGRAM_BANNER", "ZOL_DEPLOY_SHOW_PROGRAM_BANNER"},
        {"ZOL_DEPLOY_SEGV", "ZOL_DEPLOY_SEGV"},
    };
    for (const auto& [symbol, name] : names)
    {
        EXPECT_EQ(demangled(symbol), name);
        EXPECT_NE(dlsym(plugin, symbol), nullptr) << name;
    }
    // Helpers stay inside.
    EXPECT_EQ(dlsym(plugin, "_ZN2Xq17versionCompatibleE7QStringiii"), nullptr);
    dlclose(plugin);
}
