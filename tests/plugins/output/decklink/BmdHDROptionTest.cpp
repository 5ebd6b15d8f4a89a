// The hdmi-hdr-metadata option at open: from the host or its variable,
// echoed and dumped when verbose, reported when it does not parse.
#include "BmdDeviceFixture.h"

#include <ZolTest/ScopedEnv.h>

namespace {

// A class of its own gives these tests their own suite name; the behaviour is all inherited.
class BmdHDROption : public BmdDeviceFixture
{
};

// Printed by each open ahead of any HDR text, so the test checks these lines and then cuts them
// off.
const std::string openLines = "INFO: ringbuffer size 5\nINFO: using PBOs with immediate copy\n";
const std::string values = "1,2,3,4,5,6,7,8,9,10,11,12,13";
// The first field of the dump, which takes the first value; dumpEnd below is the last field and
// takes the thirteenth.
const std::string parsed = "INFO: BMD HDR Metadata parsing successful =\nredPrimaryX:                    1\n";
const std::string dumpEnd = "electroOpticalTransferFunction: 13\n\n";
const std::string refused = "BMD HDR Metadata parsing error. HDR metadata will not be used\n";

TEST_F(BmdHDROption, EchoedAndDumpedWhenVerboseAndReportedWhenRefused)
{
    struct Case
    {
        const char* variable;
        Strings args;
        std::string start; // what follows the open lines
        std::string end;
    };
    // Valid values print nothing without -v. In the fourth case the variable holds 0.5 and the
    // argument still wins. Values that do not parse are reported either way, as INFO with -v and
    // as WARNING without.
    const Case cases[] = {
        {nullptr, {"--hdmi-hdr-metadata", values}, "", ""},
        {nullptr, {"-v", "--hdmi-hdr-metadata", values}, "INFO: BMD HDR Metadata input = " + values + "\n" + parsed,
         dumpEnd},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13", {"-v"}, "INFO: BMD HDR Metadata input = " + values + "\n" + parsed, dumpEnd},
        {"0.5", {"-v", "--hdmi-hdr-metadata", values}, "INFO: BMD HDR Metadata input = " + values + "\n" + parsed,
         dumpEnd},
        {nullptr, {"-v", "--hdmi-hdr-metadata", "1,2"}, "INFO: BMD HDR Metadata input = 1,2\nINFO: " + refused, ""},
        {"1,2", {}, "WARNING: " + refused, ""},
        {nullptr, {}, "", ""},
    };
    load(board("Board"));
    for (const Case& c : cases)
    {
        // Set before open, which reads the variable, and renewed on each pass.
        ZolTest::ScopedEnv metadata("ZOL_BLACKMAGIC_HDMI_HDR_METADATA", c.variable);
        const std::string printed = open(c.args);
        ASSERT_EQ(printed.substr(0, openLines.size()), openLines);
        const std::string hdr = printed.substr(openLines.size());
        // An empty end means that start is the whole text; otherwise only the two ends of the dump
        // are compared.
        if (c.end.empty())
        {
            EXPECT_EQ(hdr, c.start);
        }
        else
        {
            EXPECT_EQ(hdr.substr(0, c.start.size()), c.start) << hdr;
            // Without this check a shorter text would make the subtraction below wrap around.
            ASSERT_GE(hdr.size(), c.end.size());
            EXPECT_EQ(hdr.substr(hdr.size() - c.end.size()), c.end) << hdr;
        }
        m_device->close();
    }
}

} // namespace
