#ifndef STANDIN_SCRIPTING_H
#define STANDIN_SCRIPTING_H

#include <string>
#include <vector>

// How a test scripts and observes the platform services of the stand-in
// (Apple events, Launch Services, the workspace, Spotlight, alerts, the log).
// The state lives in the folder named by the environment variable
// APPKIT_STANDIN_ROOT, so a test can set up a program it starts and read what
// that program did. Without the variable the services are empty: no events,
// no applications, alerts answer with their first button.
//
// Files of the folder:
//   events          the Apple events that arrive, one a line:
//                   "<seconds after start> <class> <id>[ <direct-object string>]"
//   handlers/<scheme>         the scheme's default handler (bundle identifier)
//   handlers/<scheme>.preset  a handler the user chose: registering another
//                             does not replace it
//   opened-urls     written: each URL handed to the workspace's openURL, a line
//   workspace-apps  application bundle paths the workspace offers for any URL
//   spotlight-index "<bundle identifier><TAB><path>" lines the Spotlight tool answers from
//   usr/bin/...     programs run in place of the system's (absolute program
//                   paths of NSTask are looked up under the folder)
//   alert-script    the answers of modal alerts in turn, one a line:
//                   "<response>[ popup=<index>][ after=<seconds>]"
//   alerts          written: each modal alert with its texts, buttons, pop-up
//                   items and the response
// Time runs on a clock of the stand-in: with the folder set, waiting moves the
// clock on at once instead of sleeping, so a two-second window takes no time.
namespace StandIn {

// The folder, or "" when unset.
std::string root();
// Lines of a file of the folder (none when it is missing).
std::vector<std::string> readLines(const std::string& name);
// Appends one line to a file of the folder (nothing without a folder).
void appendLine(const std::string& name, const std::string& line);

// Seconds since the program started, on the stand-in's clock.
double now();
// Lets `seconds` pass (at once on the virtual clock).
void wait(double seconds);

// What NSLog wrote in this process, a line each.
std::vector<std::string> loggedLines();

} // namespace StandIn

#endif
