// The host's bundle stand-in: its folders lie under the root it is given, and
// it becomes the main bundle.
#include <ZolApp/HostBundle.h>

#include <gtest/gtest.h>

TEST(HostBundle, FoldersUnderTheRoot)
{
    ZolApp::HostBundle bundle("/r");
    EXPECT_EQ(ZolApp::Bundle::m_mainBundle, &bundle);
    EXPECT_EQ(bundle.applicationDir(), "/r/app");
    EXPECT_EQ(bundle.executablePath("makeFBIOformats"), "/r/app/bin/makeFBIOformats");
    EXPECT_EQ(bundle.searchPath("Packages"), (std::vector<std::string>{"/r/user/Packages", "/r/app/Packages"}));
    EXPECT_EQ(bundle.cacheItemPath("c", "i"), "/r/cache/c/i");
}
