// Copies of the host's description records hold every field, and attributes of
// their own.
#include <ZolMovie/MovieInfo.h>

#include <gtest/gtest.h>

using ZolFB::FBInfo;
using ZolFB::FrameBuffer;
using ZolMovie::ChapterInfo;
using ZolMovie::MovieInfo;

namespace {

// A copy that drops a field is caught only where the value set here differs from what a
// default-constructed MovieInfo holds, so a field added to the record needs a distinctive value
// here and a matching check in expectSameDescription.
MovieInfo describedMovie()
{
    MovieInfo info;
    info.width = 64;
    info.height = 48;
    info.uncropWidth = 80;
    info.uncropHeight = 60;
    info.uncropX = 8;
    info.uncropY = 6;
    info.pixelAspect = 2.0f;
    info.numChannels = 3;
    info.dataType = FrameBuffer::USHORT;
    info.orientation = FrameBuffer::TOPLEFT;
    info.channelInfos = {{"R", FrameBuffer::USHORT}, {"G", FrameBuffer::USHORT}, {"B", FrameBuffer::USHORT}};
    info.layers = {"diffuse"};
    // One view, "left", nests a layer "diffuse" holding a HALF channel R, beside a FLOAT channel Z
    // that belongs to no layer. The checks read both branches, so a copy that stops at the view's
    // name fails.
    info.views = {{"left", {{"diffuse", {{"R", FrameBuffer::HALF}}}}, {{"Z", FrameBuffer::FLOAT}}}};
    info.viewNames = {"left", "right"};
    info.defaultView = "left";
    // Attributes are looked up by name and type when checked, so the name and the std::string type
    // must match those used in expectSameDescription.
    info.proxy.newAttribute("Note", std::string("described"));
    info.start = 10;
    info.end = 20;
    info.inc = 2;
    info.fps = 24.0f;
    info.video = true;
    info.audio = true;
    info.audioSampleRate = 48000.0;
    info.audioChannels.push_back(ZolAudio::FrontLeft);
    info.languages = {"eng"};
    // The chapter carries an attribute container of its own, apart from info.proxy, which lets the
    // tests see whether copying reaches into the elements of a vector.
    ChapterInfo chapter;
    chapter.first = 10;
    chapter.last = 14;
    chapter.title = "Opening";
    chapter.attributes.newAttribute("Chapter0/title", std::string("Opening"));
    info.chapters.push_back(chapter);
    info.slowRandomAccess = true;
    // The nested record has its own width and proxy, so the copy has to descend into it as well.
    info.secondInfo.width = 32;
    info.secondInfo.proxy.newAttribute("Second", 2);
    return info;
}

// Some checks compare with info and others with literals from describedMovie, so this works only
// for records built there. A failed ASSERT leaves just this function: later checks here are
// skipped, while the calling test carries on.
void expectSameDescription(const MovieInfo& copy, const MovieInfo& info)
{
    EXPECT_EQ(copy.width, info.width);
    EXPECT_EQ(copy.height, info.height);
    EXPECT_EQ(copy.uncropWidth, info.uncropWidth);
    EXPECT_EQ(copy.uncropHeight, info.uncropHeight);
    EXPECT_EQ(copy.uncropX, info.uncropX);
    EXPECT_EQ(copy.uncropY, info.uncropY);
    EXPECT_EQ(copy.pixelAspect, info.pixelAspect);
    EXPECT_EQ(copy.numChannels, info.numChannels);
    EXPECT_EQ(copy.dataType, info.dataType);
    EXPECT_EQ(copy.orientation, info.orientation);
    // Stops here on a size mismatch, because the next check indexes element 2 directly.
    ASSERT_EQ(copy.channelInfos.size(), info.channelInfos.size());
    EXPECT_EQ(copy.channelInfos[2].name, "B");
    EXPECT_EQ(copy.layers, info.layers);
    ASSERT_EQ(copy.views.size(), 1u);
    // With at(), a missing layer or channel throws and fails the test instead of reading past the
    // end.
    EXPECT_EQ(copy.views[0].layers.at(0).channels.at(0).type, FrameBuffer::HALF);
    EXPECT_EQ(copy.views[0].otherChannels.at(0).name, "Z");
    EXPECT_EQ(copy.viewNames, info.viewNames);
    EXPECT_EQ(copy.defaultView, info.defaultView);
    EXPECT_EQ(copy.proxy.attributeValue<std::string>("Note"), "described");
    EXPECT_EQ(copy.start, info.start);
    EXPECT_EQ(copy.end, info.end);
    EXPECT_EQ(copy.inc, info.inc);
    EXPECT_EQ(copy.fps, info.fps);
    EXPECT_EQ(copy.video, info.video);
    EXPECT_EQ(copy.audio, info.audio);
    EXPECT_EQ(copy.audioSampleRate, info.audioSampleRate);
    EXPECT_EQ(copy.audioChannels, info.audioChannels);
    EXPECT_EQ(copy.languages, info.languages);
    ASSERT_EQ(copy.chapters.size(), 1u);
    EXPECT_EQ(copy.chapters[0].first, 10);
    EXPECT_EQ(copy.chapters[0].last, 14);
    EXPECT_EQ(copy.chapters[0].title, "Opening");
    EXPECT_EQ(copy.chapters[0].attributes.attributeValue<std::string>("Chapter0/title"), "Opening");
    EXPECT_EQ(copy.slowRandomAccess, info.slowRandomAccess);
    EXPECT_EQ(copy.secondInfo.width, 32);
    EXPECT_EQ(copy.secondInfo.proxy.attributeValue<int>("Second"), 2);
}

} // namespace

TEST(InfoRecords, ACopyHoldsEveryField)
{
    const MovieInfo info = describedMovie();
    const MovieInfo copy(info);
    expectSameDescription(copy, info);
}

TEST(InfoRecords, AnAssignmentHoldsEveryField)
{
    const MovieInfo info = describedMovie();
    MovieInfo assigned;
    // Gives the target an attribute the source lacks, so that assignment has to replace the old
    // attributes; merging the two sets would leave "Stale" behind.
    assigned.proxy.newAttribute("Stale", 1);
    assigned = info;
    expectSameDescription(assigned, info);
    EXPECT_FALSE(assigned.proxy.hasAttribute("Stale"));
}

// Changes go to the copy and the checks read the source. Attribute storage shared between the two
// would show up as a changed "Note" or a lost chapter title.
TEST(InfoRecords, ACopysAttributesAreItsOwn)
{
    const MovieInfo info = describedMovie();
    MovieInfo copy(info);
    copy.proxy.newAttribute("Note", std::string("changed"));
    copy.chapters[0].attributes.deleteAttribute("Chapter0/title");
    EXPECT_EQ(info.proxy.attributeValue<std::string>("Note"), "described");
    EXPECT_TRUE(info.chapters[0].attributes.hasAttribute("Chapter0/title"));
}
