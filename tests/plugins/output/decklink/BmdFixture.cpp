#include "BmdFixture.h"

BmdFixture::BmdFixture()
{
    DeckLinkStandIn::installFramework(m_root.path());
    DeckLinkStandIn::setBoards({});
    DeckLinkStandIn::clearCalls();
}

void BmdFixture::TearDown()
{
    // Runs after the test body, so a plug-in held in a local variable is already gone.
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0) << "DeckLink objects left alive";
}

DeckLinkStandIn::BoardScript BmdFixture::board(const std::string& name)
{
    DeckLinkStandIn::BoardScript script;
    script.name = name;
    // 720p at 50 Hz and 59.94 Hz.
    script.displayModes = {{0x68703530, 1280, 720, 1000, 50000}, {0x68703539, 1280, 720, 1001, 60000}};
    return script;
}

std::vector<std::string> BmdFixture::supportQuestions()
{
    std::vector<std::string> questions;
    // Matches on the start of the entry, whatever its arguments.
    for (const std::string& call : DeckLinkStandIn::calls())
        if (call.rfind("IDeckLinkOutput::DoesSupportVideoMode", 0) == 0) questions.push_back(call);
    return questions;
}

std::vector<std::string> BmdFixture::deviceNames(const ZolApp::VideoModule* module)
{
    std::vector<std::string> names;
    for (const ZolApp::VideoDevice* device : module->devices()) names.push_back(device->name());
    return names;
}
