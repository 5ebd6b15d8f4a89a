// The built launcher against the platform stand-in: registration, the command
// line, and URL events opened with the one player found or the one chosen.
#include "LauncherFixture.h"

#include <unistd.h>

namespace {

// Keeps the "alert: " prefix of the recorded line, so it compares directly with what alertsNamed
// returns.
const std::string registrationDialog = "alert: XQLinkLauncher Registration Complete";

// Keeps the recorded lines that start with the prefix, in order and with the prefix still on. A
// test can so check one kind of line, such as the titles, without spelling out the buttons and
// responses around it.
std::vector<std::string> alertsNamed(const std::vector<std::string>& recorded, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : recorded)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

} // namespace

TEST_F(LauncherFixture, ManualLaunchRegistersAndSaysSo)
{
    // With no argument and no queued event, the run counts as a manual launch.
    const LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.logged("XQLinkLauncher registered and ready to handle xqlink:// URLs"));
    EXPECT_TRUE(run.logged("Manual launch detected - showing registration complete dialog"));
    EXPECT_EQ(alertsNamed(lines("alerts"), "alert: "), std::vector<std::string>{registrationDialog});
    // The handler file must end up with the launcher's own identifier as its single line.
    EXPECT_EQ(lines("handlers/xqlink"), std::vector<std::string>{XQLINK_LAUNCHER_BUNDLE_ID});
}

TEST_F(LauncherFixture, AnotherDefaultHandlerIsReportedFirst)
{
    ::mkdir(root.file("handlers").c_str(), 0755);
    // The preset names another application as the scheme's handler before the launcher starts. The
    // folder is made first because write does not create it.
    write("handlers/xqlink.preset", "com.example.other\n");
    EXPECT_EQ(launch().status, 0);
    // The order is part of the check: the warning comes before the registration dialog.
    EXPECT_EQ(alertsNamed(lines("alerts"), "alert: "),
              (std::vector<std::string>{"alert: XQLinkLauncher is not the default handler for xqlink URLs.",
                                        registrationDialog}));
    EXPECT_EQ(alertsNamed(lines("alerts"), "informative: ")[0],
              "informative: Please set XQLinkLauncher as the default handler to ensure correct behavior.");
}

TEST_F(LauncherFixture, CommandLineURLIsForwardedAndTheLauncherEnds)
{
    // This event is queued to show that a run with a URL on its command line ends without handling
    // events; the handler's log line must be absent below.
    queueURLEvent(0.1, "xqlink://never/handled");
    const LauncherRun run = launch({"foo", "xqlink://a/b", "xqlink://second"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.logged("Forwarding xqlink URL from command line to LaunchServices: xqlink://a/b"));
    EXPECT_EQ(lines("opened-urls"), std::vector<std::string>{"xqlink://a/b"});
    EXPECT_TRUE(lines("alerts").empty());
    EXPECT_FALSE(run.logged("*** XQLinkLauncher Apple Event handler called! ***"));

    // A malformed one is refused, and the launcher still ends.
    const LauncherRun refused = launch({"xqlink://a b\x01"});
    EXPECT_TRUE(refused.logged("Invalid xqlink URL from command line: xqlink://a b\\x01"));
    // The file is kept between the two runs, so a count of one means the refused URL added nothing
    // to the line from the first run.
    EXPECT_EQ(lines("opened-urls").size(), 1u);
    EXPECT_TRUE(lines("alerts").empty());
}

TEST_F(LauncherFixture, OnePlayerIsOpenedDirectlyWithTheURLAsItsOnlyArgument)
{
    const std::string player = makePlayer("XQ Player");
    indexInSpotlight(player);
    offerInWorkspace(player); // found twice, one candidate
    const std::string canary = root.file("canary");
    // The URLs carry shell syntax: a separator, command substitution, escaped backticks, quotes
    // and a variable. The first three embed the canary's path, so a file appearing there would
    // show that part of a URL had been run as a command.
    const std::string urls[] = {
        "xqlink://open/clip?x=1;touch%20" + canary,
        "xqlink://open/$(touch%20" + canary + ")",
        "xqlink://open/%60touch%20" + canary + "%60",
        "xqlink://open/'quoted'%22double%22&a=$HOME",
    };
    // Each round first removes the player's record and the event script. With an old record in
    // place playerArguments would return at once with the previous URL, and since queueURLEvent
    // appends, an old script would still hold the earlier events.
    for (const std::string& url : urls)
    {
        ::unlink(root.file("player-argv").c_str());
        ::unlink(root.file("events").c_str());
        queueURLEvent(0.3, url);
        const LauncherRun run = launch();
        EXPECT_EQ(run.status, 0) << url;
        EXPECT_TRUE(run.logged("Total unique XQ applications found: 1")) << url;
        EXPECT_TRUE(run.logged("Only one XQ application found, launching directly: XQ Player")) << url;
        EXPECT_TRUE(run.logged("Successfully opened URL: " + url + " with app: " + player)) << url;
        EXPECT_TRUE(run.logged("xqlink:// URL processed successfully - exiting silently")) << url;
        // Exactly two entries are expected, the program and the unchanged URL; splitting it or
        // expanding $HOME would make them differ.
        EXPECT_EQ(playerArguments(), (std::vector<std::string>{player + "/Contents/MacOS/player", url})) << url;
        EXPECT_NE(::access(canary.c_str(), F_OK), 0) << url;
    }
    EXPECT_TRUE(lines("alerts").empty());
}

TEST_F(LauncherFixture, ChooserListsThePlayersAndOpensTheSelectedOne)
{
    const std::string beta = makePlayer("XQ Beta");
    const std::string player = makePlayer("XQ Player");
    const std::string helper = makePlayer("Helper", XQLINK_LAUNCHER_BUNDLE_ID);
    // No bundle is made at this path; it is only indexed. It lies under the HOME that launch
    // passes on, so the chooser is expected to shorten it to "~/Applications/XQ Home.app".
    const std::string atHome = home + "/Applications/XQ Home.app";
    indexInSpotlight(player);
    indexInSpotlight(atHome);
    offerInWorkspace(beta);
    offerInWorkspace(player);
    offerInWorkspace(launcherBundle()); // the launcher by its name
    offerInWorkspace(helper);           // and by its identifier
    queueURLEvent(0.2, "xqlink://clip/7");
    // The popup index counts from zero: 0 is XQ Home, 1 is XQ Beta and 2 is XQ Player, the one
    // that must be opened.
    scriptAlert("1000 popup=2");

    const LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    // Six entries name five different applications, as XQ Player comes from both sources. Leaving
    // out the launcher and Helper gives three.
    EXPECT_TRUE(run.logged("Total unique XQ applications found: 3"));
    EXPECT_TRUE(run.logged("  Skipping XQLinkLauncher: XQLinkLauncher | Bundle ID: " XQLINK_LAUNCHER_BUNDLE_ID));
    EXPECT_TRUE(run.logged("  Skipping XQLinkLauncher: Helper | Bundle ID: " XQLINK_LAUNCHER_BUNDLE_ID));
    // The full record fixes the item order too. XQ Player was indexed first but also offered after
    // XQ Beta, and it is expected at that later place.
    EXPECT_EQ(lines("alerts"), (std::vector<std::string>{
                                   "alert: Choose XQ Application",
                                   "informative: Opening: xqlink://clip/7",
                                   "button: Open",
                                   "button: Cancel",
                                   "item: XQ Home - ~/Applications/XQ Home.app | file://" + atHome,
                                   "item: XQ Beta - " + beta + " | file://" + beta,
                                   "item: XQ Player - " + player + " | file://" + player,
                                   "response: 1000",
                               }));
    EXPECT_EQ(playerArguments(), (std::vector<std::string>{player + "/Contents/MacOS/player", "xqlink://clip/7"}));
    EXPECT_TRUE(run.logged("Successfully opened URL: xqlink://clip/7 with app: " + player));
}

TEST_F(LauncherFixture, CancelOpensNothing)
{
    offerInWorkspace(makePlayer("XQ Beta"));
    offerInWorkspace(makePlayer("XQ Player"));
    queueURLEvent(0.2, "xqlink://clip/7");
    // 1001 is the response for the second button, Cancel, where 1000 stands for Open.
    scriptAlert("1001");
    const LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(alertsNamed(lines("alerts"), "response: "), std::vector<std::string>{"response: 1001"});
    // When no record is expected the whole wait is spent, so it is cut from 5 s to 0.3 s.
    EXPECT_TRUE(playerArguments(0.3).empty());
    // Cancelling still counts as handling the URL: the closing log line is the same as after an
    // opening.
    EXPECT_TRUE(run.logged("xqlink:// URL processed successfully - exiting silently"));
}

TEST_F(LauncherFixture, URLArrivingDuringTheChooserRetargetsIt)
{
    const std::string beta = makePlayer("XQ Beta");
    offerInWorkspace(beta);
    offerInWorkspace(makePlayer("XQ Player"));
    queueURLEvent(0.2, "xqlink://first");
    queueURLEvent(0.6, "xqlink://second");
    // Picks the first item, XQ Beta, but holds the answer back so that the event queued for 0.6
    // arrives while the chooser is still up.
    scriptAlert("1000 popup=0 after=1");
    const LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> alerts = lines("alerts");
    // The second URL must bring the open chooser forward and replace its target, not raise another
    // chooser. So there is one informative line, and it names the second URL.
    EXPECT_EQ(alertsNamed(alerts, "brought to front").size(), 1u);
    EXPECT_EQ(alertsNamed(alerts, "informative: "), std::vector<std::string>{"informative: Opening: xqlink://second"});
    EXPECT_EQ(playerArguments(), (std::vector<std::string>{beta + "/Contents/MacOS/player", "xqlink://second"}));
    EXPECT_TRUE(run.logged("Successfully opened URL: xqlink://second with app: " + beta));
    EXPECT_FALSE(run.logged("Successfully opened URL: xqlink://first with app: " + beta));
}

TEST_F(LauncherFixture, RejectedEventsLeaveTheRegistrationDialog)
{
    const std::string player = makePlayer("XQ Player");
    indexInSpotlight(player);
    // One event has another scheme and the next has no URL at all. Neither counts as a URL launch,
    // so the run must fall back to the registration dialog although a player is there to open.
    queueURLEvent(0.1, "http://example.com/");
    queueEventWithoutDirectObject(0.3);
    LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.logged("XQLinkLauncher received invalid or non-xqlink URL: http://example.com/"));
    EXPECT_TRUE(run.logged("XQLinkLauncher: No direct object found in Apple Event"));
    EXPECT_TRUE(run.logged("Manual launch detected - showing registration complete dialog"));
    EXPECT_EQ(alertsNamed(lines("alerts"), "alert: "), std::vector<std::string>{registrationDialog});

    // A URL of the scheme that does not parse is logged escaped and opens nothing.
    ::unlink(root.file("events").c_str());
    // The old script was unlinked, so this is the one event of the second run.
    queueURLEvent(0.1, "xqlink://a\x01" "INFO: forged");
    run = launch();
    EXPECT_TRUE(run.logged("XQLinkLauncher received URL: xqlink://a\\x01INFO: forged"));
    EXPECT_TRUE(run.logged("Invalid xqlink URL: xqlink://a\\x01INFO: forged"));
    EXPECT_TRUE(playerArguments(0.3).empty());
}

TEST_F(LauncherFixture, NoPlayerAndNoSpotlight)
{
    ::unlink(root.file("usr/bin/mdfind").c_str());
    // With the mdfind link gone and no workspace entry, neither source can give a player.
    queueURLEvent(0.1, "xqlink://a");
    LauncherRun run = launch();
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.log.empty());
    bool spotlightFailed = false;
    // Only the prefix is fixed, since the rest of the message is left open by this test.
    for (const std::string& line : run.log) spotlightFailed |= line.rfind("mdfind failed: ", 0) == 0;
    EXPECT_TRUE(spotlightFailed);
    EXPECT_EQ(alertsNamed(lines("alerts"), "alert: "), std::vector<std::string>{"alert: No XQ Applications Found"});

    // The workspace list alone still finds a player.
    const std::string player = makePlayer("XQ Player");
    offerInWorkspace(player);
    run = launch();
    EXPECT_TRUE(run.logged("Found 1 valid xqlink handlers using URLsForApplicationsToOpenURL (excluding XQLinkLauncher)"));
    EXPECT_EQ(playerArguments(), (std::vector<std::string>{player + "/Contents/MacOS/player", "xqlink://a"}));
}
