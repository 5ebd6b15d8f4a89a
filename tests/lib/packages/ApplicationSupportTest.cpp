// The application bundle base, the deployment record and its banners, and the
// UTF-8 conversions.
#include "TestBundle.h"

#include <ZolApp/Deploy.h>
#include <ZolQtCoreUtil/UTF8.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

using PackageTest::TestBundle;
using ZolApp::Bundle;

TEST(ApplicationBundle, FirstBundleIsMainUntilItsOwnDestruction)
{
    ASSERT_EQ(Bundle::m_mainBundle, nullptr);
    auto first = std::make_unique<TestBundle>();
    EXPECT_EQ(Bundle::m_mainBundle, first.get());
    {
        TestBundle second;
        EXPECT_EQ(Bundle::m_mainBundle, first.get());
    }
    EXPECT_EQ(Bundle::m_mainBundle, first.get());
    EXPECT_EQ(first->m_versionString, "4.2");
    EXPECT_EQ(first->m_majorVersionString, "4");
    first.reset();
    EXPECT_EQ(Bundle::m_mainBundle, nullptr);
}

TEST(ApplicationBundle, UserFoldersFollowHome)
{
    TestBundle bundle;
    {
        ZolTest::ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(bundle.userPictures(), "//Pictures");
    }
    ZolTest::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(bundle.userHome(), "/home/u");
    EXPECT_EQ(bundle.userMovies(), "/home/u/Movies");
    EXPECT_EQ(bundle.userMusic(), "/home/u/Music");
    EXPECT_EQ(bundle.userPictures(), "/home/u/Pictures");
    EXPECT_EQ(bundle.getEnvVar("ZOL_SURELY_UNSET_VARIABLE", "fallback"), "fallback");
}

TEST(ApplicationBundle, CacheItemPathsJoinWithSlashes)
{
    ZolTest::TempDir dir;
    TestBundle bundle(dir.path() + "/");
    EXPECT_EQ(bundle.cacheItemPath("thumbs", "a.png"), dir.path() + "/thumbs/a.png");
    EXPECT_FALSE(bundle.hasCacheItem("thumbs", "a.png"));
    ASSERT_EQ(ZolTest::run("mkdir -p '" + dir.path() + "/thumbs' && touch '" + dir.path() + "/thumbs/a.png'"), 0);
    EXPECT_TRUE(bundle.hasCacheItem("thumbs", "a.png"));
    EXPECT_EQ(bundle.permissionForFileAccess("/x", true), "");
    EXPECT_EQ(bundle.beginFileAccessWithPermission("p"), nullptr);
}

TEST(ApplicationBundle, EmptyCacheDirectoryGivesARelativePathThatIsTested)
{
    ZolTest::TempDir dir;
    TestBundle bundle("");
    EXPECT_EQ(bundle.cacheItemPath("c", "i"), "c/i");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_FALSE(bundle.hasCacheItem("c", "i"));
    ASSERT_EQ(ZolTest::run("mkdir c && touch c/i"), 0);
    EXPECT_TRUE(bundle.hasCacheItem("c", "i"));
}

TEST(Deployment, BannersBeforeAndAfterInitialisation)
{
    std::ostringstream before;
    ZOL_DEPLOY_SHOW_PROGRAM_BANNER(before, "tool");
    EXPECT_EQ(before.str(), "tool\nVersion 0.0.0 (), built on someday at sometime ().\n");
    std::ostringstream unnamed;
    ZOL_DEPLOY_SHOW_PROGRAM_BANNER(unnamed, nullptr);
    EXPECT_EQ(unnamed.str(), "xq\nVersion 0.0.0 (), built on someday at sometime ().\n");

    char program[] = "xqtool";
    char* argv[] = {program, nullptr};
    ZOL_DEPLOY_INITIALIZE(4, 2, 1, 1, argv, "Test build", "r123", "Jan 1 2026", "12:00:00");
    EXPECT_EQ(ZOL_DEPLOY_MAJOR_VERSION(), 4);
    EXPECT_EQ(ZOL_DEPLOY_MINOR_VERSION(), 2);
    EXPECT_EQ(ZOL_DEPLOY_PATCH_LEVEL(), 1);
    EXPECT_STREQ(ZOL_DEPLOY_COMPILE_DATE(), "Jan 1 2026");
    EXPECT_STREQ(ZOL_DEPLOY_COMPILE_TIME(), "12:00:00");
    EXPECT_STREQ(ZOL_DEPLOY_SCM_ID(), "r123");
    EXPECT_STREQ(ZOL_DEPLOY_SHORT_APP_NAME(), "xq");
    std::ostringstream after;
    ZOL_DEPLOY_SHOW_PROGRAM_BANNER(after, nullptr);
    EXPECT_EQ(after.str(), "xqtool\nVersion 4.2.1 (Test build), built on Jan 1 2026 at 12:00:00 (r123).\n");

    std::ostringstream copyright, local;
    ZOL_DEPLOY_SHOW_COPYRIGHT_BANNER(copyright);
    ZOL_DEPLOY_SHOW_LOCAL_BANNER(local);
    const std::string notice = copyright.str();
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1);
    EXPECT_EQ(notice.back(), '\n');
    EXPECT_EQ(local.str(), "");
}

TEST(Deployment, NullTextsPrintAsNothing)
{
    ZOL_DEPLOY_INITIALIZE(1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::ostringstream banner;
    ZOL_DEPLOY_SHOW_PROGRAM_BANNER(banner, nullptr);
    EXPECT_EQ(banner.str(), "xq\nVersion 1.0.0 (), built on  at  ().\n");
}

TEST(DeploymentDeathTest, SegmentationViolationEndsTheProcess)
{
    EXPECT_EXIT(ZOL_DEPLOY_SEGV(SIGSEGV), testing::ExitedWithCode(255), "^ERROR: segmentation violation\n$");
}

TEST(QtConversions, Table)
{
    using ZolQtCoreUtil::UTF8::qconvert;
    EXPECT_EQ(qconvert(std::string("gr\xc3\xbc\xc3\x9f" "e")), QString::fromUtf8("grüße"));
    EXPECT_EQ(qconvert(std::string("a\0b", 3)).size(), 3);
    EXPECT_TRUE(qconvert(static_cast<const char*>(nullptr)).isNull());
    EXPECT_EQ(qconvert("text"), QString("text"));
    std::ostringstream stream;
    stream << "n=" << 5;
    EXPECT_EQ(qconvert(stream), QString("n=5"));
    EXPECT_EQ(qconvert(QString("before") + QChar(0) + "after"), "before");
    EXPECT_EQ(qconvert(QString::fromUtf8("日本")), "\xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(qconvert(QUrl("http://example.org/a b")), "http://example.org/a b");
    EXPECT_EQ(qconvert(QUrl("file:///tmp/x")), "file:///tmp/x");
    const std::vector<std::string> texts = {"one", "", std::string("tw\0o", 4)};
    const QList<QString> converted = qconvert(texts);
    EXPECT_EQ(converted, (QList<QString>{"one", "", "tw"}));
    EXPECT_EQ(qconvert(QList<QString>{"x", QString("y") + QChar(0) + "z"}), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(qconvert(QList<QString>{}).empty());
}
