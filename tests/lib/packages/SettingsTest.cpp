// The layered settings store: clobber files over the user's preferences over
// override files over the caller's default.
#include <Xq/PackageManager.h>
#include <Xq/XqSettings.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using ZolTest::CapturedOutput;
using ZolTest::ScopedEnv;

namespace {

const char* const layerFile = "com.PlimbSoftware.XQ.plist";

// A home and configuration folder of the test's own (set before Qt first
// looks for them), two override folders and one clobber folder.
class Settings : public testing::Test
{
  protected:
    std::string folder(const std::string& name) const
    {
        std::filesystem::create_directories(dir.file(name));
        return dir.file(name);
    }

    void writeLayer(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder(name) + "/" + layerFile) << text;
    }

    // The user's preferences file as Qt wrote it.
    std::unique_ptr<QSettings> userFile(const char* application = "XQ") const
    {
        return std::make_unique<QSettings>(
            QString::fromStdString(dir.file("config") + "/PlimbSoftware/" + application + ".conf"),
            QSettings::IniFormat);
    }

    ZolTest::TempDir dir;
    ScopedEnv home{"HOME", folder("home").c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", folder("config").c_str()};
    ScopedEnv overrides{"XQ_PREFS_OVERRIDE_PATH", (dir.file("o1") + ":" + dir.file("missing") + ":" + dir.file("o2")).c_str()};
    ScopedEnv clobbers{"XQ_PREFS_CLOBBER_PATH", dir.file("c1").c_str()};
};

} // namespace

TEST_F(Settings, NeitherVariableSet)
{
    ScopedEnv noOverrides("XQ_PREFS_OVERRIDE_PATH", nullptr);
    ScopedEnv noClobbers("XQ_PREFS_CLOBBER_PATH", nullptr);
    Xq::XqSettings settings;
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("k", 7).toInt(), 7);
    EXPECT_FALSE(settings.contains("k"));
    settings.setValue("k", 3);
    EXPECT_EQ(settings.value("k", 7).toInt(), 3);
    EXPECT_TRUE(settings.contains("k"));
    EXPECT_EQ(userFile()->value("G/k").toInt(), 3) << "setValue syncs";
}

TEST_F(Settings, ClobberBeatsUserBeatsOverride)
{
    writeLayer("o1", "[G]\nboth=override\novr=override\n");
    writeLayer("c1", "[G]\nboth=clobber\n");
    {
        auto user = userFile();
        user->setValue("G/both", "user");
        user->setValue("G/ovr", "user");
    }
    Xq::XqSettings settings;
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("both").toString(), "clobber");
    EXPECT_EQ(settings.value("ovr").toString(), "user");
    EXPECT_EQ(settings.value("none", "default").toString(), "default");
}

TEST_F(Settings, OverrideOnlyKey)
{
    writeLayer("o1", "[G]\nk=override\n");
    Xq::XqSettings settings;
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("k").toString(), "override");
    settings.setValue("k", "override");
    EXPECT_FALSE(userFile()->contains("G/k")) << "a value the override supplies is not copied";
    EXPECT_TRUE(settings.contains("k"));
    settings.setValue("k", "mine");
    EXPECT_EQ(userFile()->value("G/k").toString(), "mine");
    EXPECT_EQ(settings.value("k").toString(), "mine");
    settings.remove("k");
    EXPECT_EQ(settings.value("k", "default").toString(), "default") << "the override entry was dropped";
    EXPECT_FALSE(settings.contains("k"));
}

TEST_F(Settings, OverrideEntryStaysWhileTheUserHasAValue)
{
    writeLayer("o1", "[G]\nk=override\n");
    userFile()->setValue("G/k", "user");
    Xq::XqSettings settings;
    settings.beginGroup("G");
    settings.setValue("k", "newer");
    settings.remove("k");
    EXPECT_EQ(settings.value("k").toString(), "override");
}

TEST_F(Settings, ClobberOnlyKey)
{
    writeLayer("c1", "[G]\nk=clobber\n");
    Xq::XqSettings settings;
    settings.beginGroup("G");
    settings.remove("k");
    EXPECT_EQ(settings.value("k").toString(), "clobber");
    settings.setValue("k", "clobber");
    EXPECT_FALSE(userFile()->contains("G/k"));
    settings.setValue("k", "mine");
    EXPECT_EQ(settings.value("k").toString(), "mine");
    EXPECT_EQ(userFile()->value("G/k").toString(), "mine");
}

TEST_F(Settings, FirstListedFolderWinsPerKey)
{
    writeLayer("o1", "[G]\nboth=first\n");
    writeLayer("o2", "[G]\nboth=second\nsecondOnly=second\n");
    Xq::XqSettings settings;
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("both").toString(), "first");
    EXPECT_EQ(settings.value("secondOnly").toString(), "second");
}

TEST_F(Settings, TopLevelKeysWithoutAGroup)
{
    writeLayer("o1", "top=override\n");
    Xq::XqSettings settings;
    EXPECT_EQ(settings.value("top").toString(), "override");
}

TEST_F(Settings, GroupsNeverNest)
{
    Xq::XqSettings settings;
    settings.beginGroup("ModeManager");
    settings.beginGroup("ModeManager");
    settings.setValue("k", 1);
    settings.endGroup();
    auto user = userFile();
    EXPECT_EQ(user->allKeys(), QStringList{"ModeManager/k"});
}

TEST_F(Settings, IgnoredPreferencesStartEmpty)
{
    writeLayer("o1", "[G]\nk=override\n");
    writeLayer("c1", "[G]\nc=clobber\n");
    userFile("XQALT")->setValue("G/k", "earlier process");
    Xq::PackageManager::m_ignorePrefs = true;
    Xq::XqSettings settings;
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("k", "default").toString(), "default");
    EXPECT_EQ(settings.value("c", "default").toString(), "default");
    settings.setValue("k", "alt");
    EXPECT_EQ(userFile("XQALT")->allKeys(), QStringList{"G/k"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("config") + "/PlimbSoftware/XQ.conf"));
}

TEST_F(Settings, SecondStoreIsReported)
{
    Xq::XqSettings* global = Xq::XqSettings::globalSettings();
    EXPECT_EQ(Xq::XqSettings::globalSettings(), global);
    {
        CapturedOutput errors(CapturedOutput::StandardError);
        Xq::XqSettings second;
        EXPECT_EQ(errors.text(), "ERROR: XqSettings instantiated multiple times!\n");
    }
    global->beginGroup("G");
    global->setValue("k", 1);
    Xq::XqSettings::cleanupGlobalSettings();
    EXPECT_EQ(Xq::XqSettings::m_globalSettingsP, nullptr);
    EXPECT_EQ(userFile()->value("G/k").toInt(), 1);
}

TEST_F(Settings, MalformedOverrideFileIsReportedAndSkipped)
{
    writeLayer("o1", "[G\nk=broken\n");
    writeLayer("o2", "[G]\nk=second\n");
    CapturedOutput errors(CapturedOutput::StandardError);
    Xq::XqSettings settings;
    EXPECT_EQ(errors.text(), "ERROR: XqSettings was unable to read settings for: '" + dir.file("o1") + "/" +
                                 layerFile + "' err: 2\n");
    settings.beginGroup("G");
    EXPECT_EQ(settings.value("k").toString(), "second");
}

TEST_F(Settings, UnwritablePreferencesAreReportedOnce)
{
    // A file where Qt wants the preferences folder.
    std::ofstream(dir.file("config") + "/PlimbSoftware") << "in the way";
    CapturedOutput errors(CapturedOutput::StandardError);
    {
        Xq::XqSettings settings;
        settings.beginGroup("G");
        settings.setValue("a", 1);
        settings.setValue("b", 2);
    }
    EXPECT_EQ(errors.text(), "ERROR: XqSettings was unable to write settings for: '" + dir.file("config") +
                                 "/PlimbSoftware/XQ.conf' err: 1\n");
}
