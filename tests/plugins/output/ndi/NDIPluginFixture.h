#ifndef NDI_TEST_NDIPLUGINFIXTURE_H
#define NDI_TEST_NDIPLUGINFIXTURE_H

// The NDI plug-in loaded as the host loads it, with the run-time's record
// cleared before and checked after each test.

#include <NDI/NDIRecord.h>
#include <ZolApp/VideoModule.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class NDIPluginTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        NDIRecord::clear();
        m_plugin = std::make_unique<ZolTest::PluginLoader>("NDI", 0);
        module = m_plugin->object<ZolApp::VideoModule>();
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->devices().size(), 1u);
        device = static_cast<ZolGLF::GLBindableVideoDevice*>(module->devices()[0]);
    }

    void TearDown() override
    {
        m_plugin.reset();
        const NDIRecord::Record record = NDIRecord::record();
        EXPECT_EQ(record.misuses, 0);
        EXPECT_EQ(record.liveSenders, 0);
        NDIRecord::setSenderCreateFails(false);
        NDIRecord::clear();
    }

    // Opens and returns what the device wrote on standard output.
    std::string open(const std::vector<std::string>& args = {})
    {
        ZolTest::CapturedOutput output;
        device->open(args);
        return output.text();
    }

    ZolApp::VideoModule* module = nullptr;
    ZolGLF::GLBindableVideoDevice* device = nullptr;

  private:
    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
};

#endif
