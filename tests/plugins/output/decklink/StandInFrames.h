#ifndef BMDOUTPUT_TEST_STANDINFRAMES_H
#define BMDOUTPUT_TEST_STANDINFRAMES_H

#include <DeckLinkAPI.h>
#include <StandIn/DeckLinkBoards.h>

#include <gtest/gtest.h>

// Frames of a scripted board's output, made as the device makes its own.
class StandInFrames
{
  public:
    explicit StandInFrames(const DeckLinkStandIn::BoardScript& script = {});
    ~StandInFrames();
    StandInFrames(const StandInFrames&) = delete;
    StandInFrames& operator=(const StandInFrames&) = delete;

    // A small 'BGRA' frame with one reference for the caller.
    IDeckLinkMutableVideoFrame* make();

  private:
    IDeckLink* m_board = nullptr;
    IDeckLinkOutput* m_output = nullptr;
};

// No stand-in object may outlive a test, the fixture's own included.
class StandInFixture : public ::testing::Test
{
  protected:
    ~StandInFixture() override { EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0) << "DeckLink objects left alive"; }
};

// The object's reference count, observed without changing it.
ULONG references(IUnknown* object);

#endif
