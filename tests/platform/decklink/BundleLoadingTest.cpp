// CoreFoundation's stand-in: strings that refuse what does not fit, and a
// framework loaded from a bundle folder under a root the test chooses.
#include <CoreFoundation/CoreFoundation.h>
#include <DeckLinkAPI.h>
#include <StandIn/DeckLinkBoards.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

namespace {

const char* frameworkPath = "/Library/Frameworks/DeckLinkAPI.framework";

// Walks the load path a client of the framework takes: path string, URL, bundle, then symbol by
// name. Each Create call hands over a reference that is released here as soon as the next object
// exists. Null means that there was no bundle, or that the bundle lacks the symbol.
void* entryPoint()
{
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, frameworkPath, kCFStringEncodingMacRoman);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (!bundle) return nullptr;
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "CreateDeckLinkIteratorInstance_0004", 0);
    void* entry = CFBundleGetFunctionPointerForName(bundle, name);
    CFRelease(name);
    // The tests only compare the returned address and never call through it, so the bundle need
    // not outlive this function.
    CFRelease(bundle);
    return entry;
}

TEST(CFStringStandIn, CopiesOnlyWhatFitsWithItsTerminator)
{
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, "Board", kCFStringEncodingMacRoman);
    char buffer[6] = "xxxxx";
    // "Board" takes five characters plus the terminator: a size of 5 must be refused, and 6 is the
    // smallest that works.
    EXPECT_FALSE(CFStringGetCString(text, buffer, 5, kCFStringEncodingMacRoman));
    ASSERT_TRUE(CFStringGetCString(text, buffer, 6, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "Board");
    EXPECT_EQ(CFStringGetLength(text), 5);
    CFRelease(text);
}

TEST(CFUUIDStandIn, ConstantIdentifiersAreOnePerValue)
{
    CFUUIDRef a = CFUUIDGetConstantUUIDWithBytes(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    CFUUIDRef b = CFUUIDGetConstantUUIDWithBytes(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Compares the references themselves, not the bytes: equal values must give the same object.
    // Constant UUIDs are not released by the caller.
    EXPECT_EQ(a, b);
    EXPECT_EQ(CFUUIDGetUUIDBytes(a).byte15, 16);
}

TEST(CFBundleStandIn, MissingFrameworkGivesNoBundle)
{
    ZolTest::TempDir root;
    // Declared after the directory, so the redirect is destroyed first and does not outlive the
    // folder it names.
    ZolTest::ScopedEnv redirect("COREFOUNDATION_STANDIN_ROOT", root.path().c_str());
    EXPECT_EQ(entryPoint(), nullptr);
}

TEST(CFBundleStandIn, InstalledFrameworkIsTheLinkedLibrary)
{
    ZolTest::TempDir root;
    ZolTest::ScopedEnv redirect("COREFOUNDATION_STANDIN_ROOT", root.path().c_str());
    // Has to come before the lookup, which otherwise finds an empty root as in the test above.
    DeckLinkStandIn::installFramework(root.path());
    void* entry = entryPoint();
    ASSERT_NE(entry, nullptr);
    // Loaded from the bundle, yet the same library as the one linked here.
    EXPECT_EQ(entry, reinterpret_cast<void*>(&CreateDeckLinkIteratorInstance_0004));
}

} // namespace
