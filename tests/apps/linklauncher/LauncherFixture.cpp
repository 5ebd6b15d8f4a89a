/*
 * Runs the built launcher as a child process and exchanges everything else with it through plain
 * files under one temporary root. A test first appends input lines to files such as events,
 * workspace-apps and alert-script, then calls launch, which blocks until the child's standard
 * error closes and the child ends. Afterwards lines and playerArguments read back what was left in
 * that folder. Nothing here clears the files, so a second launch in one test finds the earlier
 * lines unless the test unlinks them.
 */
#include "LauncherFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

bool LauncherRun::logged(const std::string& line) const
{
    // The whole line must match; a prefix or part of one does not count.
    for (const std::string& l : log)
        if (l == line) return true;
    return false;
}

LauncherFixture::LauncherFixture()
{
    ::mkdir(root.file("usr").c_str(), 0755);
    ::mkdir(root.file("usr/bin").c_str(), 0755);
    EXPECT_EQ(::symlink(ZolTest::toolPath("standin-mdfind").c_str(), root.file("usr/bin/mdfind").c_str()), 0);
}

std::string LauncherFixture::launcherBundle() { return ZolTest::toolPath("XQLinkLauncher.app"); }

void LauncherFixture::write(const std::string& name, const std::string& text)
{
    // Append mode lets repeated calls build a script in call order. The temporary stream closes at
    // the end of the statement, so the text is written before launch starts. The parent folder
    // must exist, as ofstream creates none.
    std::ofstream(root.file(name), std::ios::app) << text;
}

std::string LauncherFixture::makePlayer(const std::string& name, const std::string& identifier)
{
    const std::string bundle = root.file(name + ".app");
    // Parents come first because mkdir makes one level at a time.
    for (const std::string& folder : {bundle, bundle + "/Contents", bundle + "/Contents/MacOS"})
        ::mkdir(folder.c_str(), 0755);
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<plist><dict><key>CFBundleIdentifier</key><string>" << identifier
        << "</string><key>CFBundleExecutable</key><string>player</string></dict></plist>\n";
    const std::string program = bundle + "/Contents/MacOS/player";
    // Ends each argument with a NUL so that spaces and newlines survive. The rename at the end
    // keeps playerArguments, which polls for the final name, from reading a half-written file.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$APPKIT_STANDIN_ROOT/player-argv.tmp\"\n"
                              "mv \"$APPKIT_STANDIN_ROOT/player-argv.tmp\" \"$APPKIT_STANDIN_ROOT/player-argv\"\n";
    ::chmod(program.c_str(), 0755);
    return bundle;
}

void LauncherFixture::indexInSpotlight(const std::string& path, const std::string& identifier)
{
    write("spotlight-index", identifier + "\t" + path + "\n");
}

void LauncherFixture::offerInWorkspace(const std::string& path) { write("workspace-apps", path + "\n"); }

void LauncherFixture::queueURLEvent(double seconds, const std::string& url)
{
    write("events", std::to_string(seconds) + " GURL GURL " + url + "\n");
}

void LauncherFixture::queueEventWithoutDirectObject(double seconds)
{
    write("events", std::to_string(seconds) + " GURL GURL\n");
}

void LauncherFixture::scriptAlert(const std::string& answer) { write("alert-script", answer + "\n"); }

LauncherRun LauncherFixture::launch(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{launcherBundle() + "/Contents/MacOS/XQLinkLauncher"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> rawArgv;
    // The pointers refer into the strings of argv, so that vector must not change from here until
    // the spawn.
    for (std::string& a : argv) rawArgv.push_back(&a[0]);
    rawArgv.push_back(nullptr);
    std::vector<std::string> environment{"APPKIT_STANDIN_ROOT=" + root.path(), "HOME=" + home};
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        // Inherited values of the two names set above are dropped, so the child sees one value for
        // each; rfind at position 0 is a prefix test.
        if (entry.rfind("APPKIT_STANDIN_ROOT=", 0) != 0 && entry.rfind("HOME=", 0) != 0) environment.push_back(entry);
    }
    std::vector<char*> rawEnvironment;
    for (std::string& e : environment) rawEnvironment.push_back(&e[0]);
    rawEnvironment.push_back(nullptr);

    int errors[2];
    LauncherRun run;
    if (::pipe(errors) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, rawArgv[0], &actions, nullptr, rawArgv.data(), rawEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);
    std::string text;
    char block[4096];
    // The read returns zero once all copies of the write end are closed, hence the parent's close
    // above. Draining before waitpid keeps a child with much output from blocking on a full pipe.
    for (ssize_t n; !failed && (n = ::read(errors[0], block, sizeof block)) > 0;) text.append(block, std::size_t(n));
    ::close(errors[0]);
    int status = 0;
    // A failed spawn or a death by signal leaves status at -1, which no normal exit gives.
    if (!failed && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    // A last piece without a newline is dropped: "a\nb" gives just "a".
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        run.log.push_back(text.substr(start, end - start));
    return run;
}

std::vector<std::string> LauncherFixture::lines(const std::string& name) const
{
    std::vector<std::string> result;
    std::ifstream in(root.file(name));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> LauncherFixture::playerArguments(double waitSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // launch waits for the launcher, not for the player it starts, so the record may appear a
    // little later.
    while (::access(root.file("player-argv").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(root.file("player-argv"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    // A NUL ends each argument, so empty ones are kept; a missing file gives no bytes and so an
    // empty vector.
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(bytes.substr(start, end - start));
    return arguments;
}
