#ifndef BMDOUTPUT_TEST_BMDDEVICEFIXTURE_H
#define BMDOUTPUT_TEST_BMDDEVICEFIXTURE_H

#include "BmdFixture.h"

#include <ZolTest/PluginLoader.h>

#include <memory>
#include <string>
#include <vector>

// The plug-in loaded as the host loads it, with the first device of the
// scripted boards at hand.
class BmdDeviceFixture : public BmdFixture
{
  protected:
    using Strings = std::vector<std::string>;

    void load(const DeckLinkStandIn::BoardScript& script);
    // Opens and returns what it printed on the standard output.
    std::string open(const Strings& args);
    // Opening must fail; returns the reason.
    std::string refusal(const Strings& args);
    void TearDown() override;

    static size_t liveFrames();
    // The index of the data format described so, or the count when there is none.
    static size_t indexOf(const ZolApp::VideoDevice* device, const std::string& description);

    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
    ZolApp::VideoDevice* m_device = nullptr;
};

#endif
