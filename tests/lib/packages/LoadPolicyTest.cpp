// What the host may load: the load lists in the settings, optional packages,
// and the questions about packages that need one another.
#include "StandardInput.h"
#include "SupportTree.h"

#include <Xq/XqSettings.h>
#include <ZolTest/CapturedOutput.h>

#include <QCoreApplication>
#include <QSettings>

#include <filesystem>
#include <fstream>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace {

class LoadPolicy : public SupportTree
{
  protected:
    LoadPolicy()
    {
        Xq::XqSettings::globalSettings(); // names the application "XQ"
        addPackage("p-1.0.xqpkg", "package: P\n");
        addPackage("q-1.0.xqpkg", "package: Q\nrequires: p\n");
        addPackage("r-1.0.xqpkg", "package: R\nrequires: p\n");
        addPackage("opt-1.0.xqpkg", "package: Opt\noptional: true\n");
        manager.loadPackages();
    }

    ~LoadPolicy() override { Xq::XqSettings::cleanupGlobalSettings(); }

    QStringList stored(const char* key) const
    {
        QSettings file(QString::fromStdString(dir.file("config/PlimbSoftware/XQ.conf")), QSettings::IniFormat);
        return file.value(QString("ModeManager/") + key).toStringList();
    }

    QString archive(const char* name) const { return QString::fromStdString(packages() + "/" + name); }
};

} // namespace

TEST_F(LoadPolicy, UnloadingANeededPackageAsksOnce)
{
    EXPECT_TRUE(package("p-1.0.xqpkg").loadable);
    EXPECT_FALSE(package("opt-1.0.xqpkg").loadable) << "optional packages load only when chosen";
    answerOnStandardInput("y\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.allowLoading(package("p-1.0.xqpkg"), false, 0));
    EXPECT_EQ(out.text(), "Loadable Package Dependencies\n"
                          "Can't make package unloadable because some loaded packages depend on it.\n"
                          "Packages that would be unloaded:\nQ\nR\n\n"
                          "Unload other packages too? (y or n): ");
    for (const char* name : {"p-1.0.xqpkg", "q-1.0.xqpkg", "r-1.0.xqpkg"}) EXPECT_FALSE(package(name).loadable) << name;
    QStringList unloaded = stored("doNotLoadPackages");
    unloaded.sort();
    EXPECT_EQ(unloaded, (QStringList{archive("p-1.0.xqpkg"), archive("q-1.0.xqpkg"), archive("r-1.0.xqpkg")}));

    // A fresh manager reads the lists back.
    Xq::PackageManager later;
    later.loadPackages();
    EXPECT_FALSE(later.m_packages[later.findPackageIndexByZip("q")].loadable);
}

TEST_F(LoadPolicy, RefusedQuestionChangesNothing)
{
    answerOnStandardInput("n\n");
    CapturedOutput out;
    EXPECT_FALSE(manager.allowLoading(package("p-1.0.xqpkg"), false, 0));
    EXPECT_TRUE(package("p-1.0.xqpkg").loadable);
    EXPECT_TRUE(stored("doNotLoadPackages").isEmpty());
}

TEST_F(LoadPolicy, LoadingNeedsTheRequirementsLoadable)
{
    manager.m_force = true;
    {
        CapturedOutput out;
        manager.allowLoading(package("p-1.0.xqpkg"), false, 0);
    }
    manager.m_force = false;
    answerOnStandardInput("y\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.allowLoading(package("q-1.0.xqpkg"), true, 0));
    EXPECT_NE(out.text().find("Package requires these unloadable packages:\nP\n"), std::string::npos);
    EXPECT_TRUE(package("p-1.0.xqpkg").loadable);
    EXPECT_FALSE(package("r-1.0.xqpkg").loadable);
    EXPECT_EQ(stored("doNotLoadPackages"), QStringList{archive("r-1.0.xqpkg")});
}

TEST_F(LoadPolicy, OptionalPackageMadeLoadable)
{
    EXPECT_TRUE(manager.allowLoading(package("opt-1.0.xqpkg"), true, 0));
    EXPECT_EQ(stored("optionalPackages"), QStringList{archive("opt-1.0.xqpkg")});
    manager.loadPackages();
    EXPECT_TRUE(package("opt-1.0.xqpkg").loadable);
    EXPECT_TRUE(manager.allowLoading(package("opt-1.0.xqpkg"), true, 0)) << "no change, no question";
}

TEST_F(LoadPolicy, InstalledModesMakeOptionalPackagesRequired)
{
    std::filesystem::create_directories(root() + "/Qz");
    std::ofstream(root() + "/Qz/xqload2") << "4\nm,opt-1.0.xqpkg,nil,nil,nil,true,true,,false,\n";
    manager.loadPackages();
    EXPECT_FALSE(package("opt-1.0.xqpkg").optional);
    EXPECT_TRUE(package("opt-1.0.xqpkg").loadable);
}

TEST_F(LoadPolicy, OtherApplicationsChangeMemoryOnly)
{
    QCoreApplication::setApplicationName("Other");
    manager.m_force = true;
    CapturedOutput out;
    EXPECT_TRUE(manager.allowLoading(package("q-1.0.xqpkg"), false, 0));
    EXPECT_FALSE(package("q-1.0.xqpkg").loadable);
    EXPECT_EQ(manager.m_doNotLoadPackages, QStringList{archive("q-1.0.xqpkg")});
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/PlimbSoftware/XQ.conf")));
}

TEST_F(LoadPolicy, IncompatibilitySpreadsFromRequirements)
{
    addPackage("new-1.0.xqpkg", "package: New\nxq: 9\n");
    addPackage("needsnew-1.0.xqpkg", "package: NeedsNew\nrequires: new\n");
    manager.loadPackages();
    EXPECT_FALSE(package("new-1.0.xqpkg").compatible);
    EXPECT_EQ(package("needsnew-1.0.xqpkg").requiredPackages.size(), 1);
    EXPECT_EQ(package("new-1.0.xqpkg").usedByPackages.size(), 1);
    EXPECT_FALSE(package("needsnew-1.0.xqpkg").compatible);
}
