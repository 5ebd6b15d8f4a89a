// Each thread opens its faces with a FreeType library of its own: FTGL's
// faces take the calling thread's library.
#include "FaceOpenings.h"

#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>

#include <FTGL/ftgl.h>
#include <FTGL/FTLibrary.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using ZolGlyphDraw::GlyphDraw;

// Filled by a worker thread and read by the test only after join(), so it needs no lock.
struct ThreadResult
{
    FT_Library own = nullptr;          // the thread's library
    std::vector<FaceOpening> opened;   // faces opened while it ran
};

void openFontsOnThisThread(ThreadResult& result)
{
    // An OpenGL context is current for one thread only, so this thread needs its own. Declared
    // first, it outlives the text context deleted below.
    ZolTest::HeadlessGL gl;
    // Must be asked for on this thread, because Instance() answers for the thread that calls it.
    result.own = *FTLibrary::Instance().GetLibrary();
    // The record covers the whole program, so the faces of this thread are the entries added after
    // this point. That holds only while no other thread is opening fonts.
    const size_t before = faceOpeningCount();
    void* ctx = GlyphDraw::newContext();
    GlyphDraw::setContext(ctx);
    GlyphDraw::init("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    const std::vector<FaceOpening> all = faceOpenings();
    result.opened.assign(all.begin() + before, all.end());
    GlyphDraw::deleteContext(ctx);
}

TEST(FreeTypePerThread, EachThreadOpensItsFacesWithItsOwnLibrary)
{
    ThreadResult a, b;
    std::thread first(openFontsOnThisThread, std::ref(a));
    // The first thread ends before the second starts, which keeps their entries in the shared
    // record apart.
    first.join();
    std::thread second(openFontsOnThisThread, std::ref(b));
    second.join();

    ASSERT_NE(a.own, nullptr);
    ASSERT_NE(b.own, nullptr);
    EXPECT_NE(a.own, b.own);
    for (const ThreadResult* r : {&a, &b})
    {
        // newContext() opens the built-in font from memory, and init() then opens the file, so the
        // order of the two entries is fixed.
        ASSERT_EQ(r->opened.size(), 2u) << "the built-in font and the file";
        EXPECT_TRUE(r->opened[0].fromMemory);
        EXPECT_FALSE(r->opened[1].fromMemory);
        for (const FaceOpening& o : r->opened) EXPECT_EQ(o.library, r->own);
    }
}

TEST(FreeTypePerThread, OneLibraryPerThreadAcrossCalls)
{
    const FTLibrary* first = &FTLibrary::Instance();
    EXPECT_EQ(&FTLibrary::Instance(), first);
    const FTLibrary* other = nullptr;
    // The temporary thread is joined within the statement, so `other` is set before it is
    // compared.
    std::thread([&] { other = &FTLibrary::Instance(); }).join();
    EXPECT_NE(other, first);
    EXPECT_EQ(first->Error(), 0);
}

} // namespace
