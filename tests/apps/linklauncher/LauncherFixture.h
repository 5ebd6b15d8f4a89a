#ifndef XQLINKLAUNCHER_TEST_FIXTURE_H
#define XQLINKLAUNCHER_TEST_FIXTURE_H

#include <ZolTest/TempDir.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// What one run of the launcher did.
struct LauncherRun
{
    int status = -1;
    std::vector<std::string> log; // its log lines (standard error)
    bool logged(const std::string& line) const;
};

// The built launcher run against a fresh stand-in folder: the test makes
// player bundles, scripts events and alert answers, and reads back what the
// launcher opened, showed and logged.
class LauncherFixture : public ::testing::Test
{
  protected:
    LauncherFixture();

    // A bundle "<folder>/<name>.app" whose program records its argument
    // vector in the stand-in folder; returns the bundle's path.
    std::string makePlayer(const std::string& name, const std::string& identifier = XQ_PLAYER_BUNDLE_ID);
    void indexInSpotlight(const std::string& path, const std::string& identifier = XQ_PLAYER_BUNDLE_ID);
    void offerInWorkspace(const std::string& path);
    // "<seconds> GURL GURL[ <url>]" in the event script.
    void queueURLEvent(double seconds, const std::string& url);
    void queueEventWithoutDirectObject(double seconds);
    void scriptAlert(const std::string& answer);
    void write(const std::string& name, const std::string& text);

    LauncherRun launch(const std::vector<std::string>& arguments = {});

    std::vector<std::string> lines(const std::string& name) const;
    // The argument vector the player was started with (waits up to 5 s for it); empty when none.
    std::vector<std::string> playerArguments(double waitSeconds = 5.0) const;

    static std::string launcherBundle();

    ZolTest::TempDir root;
    std::string home = "/Users/tester";
};

#endif
