#ifndef BMDOUTPUT_TEST_BMDFIXTURE_H
#define BMDOUTPUT_TEST_BMDFIXTURE_H

#include <StandIn/DeckLinkBoards.h>
#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The DeckLink framework installed under a private root, with no boards
// until a test scripts them and no object alive at the start.
class BmdFixture : public ::testing::Test
{
  protected:
    BmdFixture();
    void TearDown() override;

    // A board that plays every mode in every pixel format, listing 720p 50 and 59.94 Hz.
    static DeckLinkStandIn::BoardScript board(const std::string& name);
    // The DoesSupportVideoMode questions asked since the calls were cleared.
    static std::vector<std::string> supportQuestions();
    static std::vector<std::string> deviceNames(const ZolApp::VideoModule* module);

    ZolTest::TempDir m_root;
    ZolTest::ScopedEnv m_redirect{"COREFOUNDATION_STANDIN_ROOT", m_root.path().c_str()};
};

#endif
