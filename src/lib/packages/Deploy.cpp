#include "ZolApp/Deploy.h"

#include <unistd.h>

namespace {

// What the application told ZOL_DEPLOY_INITIALIZE; the texts are the caller's.
struct DeploymentRecord
{
    int major = 0;
    int minor = 0;
    int patch = 0;
    char** argv = nullptr;
    const char* description = "";
    const char* sourceRevision = "";
    const char* buildDate = "someday";
    const char* buildTime = "sometime";
};

DeploymentRecord record;

// The banners print a text the caller left null as nothing.
const char* printable(const char* text) { return text ? text : ""; }

} // namespace

extern "C" {

void ZOL_DEPLOY_INITIALIZE(int major, int minor, int patch, int, char** argv, const char* description,
                           const char* sourceRevision, const char* buildDate, const char* buildTime)
{
    record = DeploymentRecord{major, minor, patch, argv, description, sourceRevision, buildDate, buildTime};
}

int ZOL_DEPLOY_MAJOR_VERSION() { return record.major; }

int ZOL_DEPLOY_MINOR_VERSION() { return record.minor; }

int ZOL_DEPLOY_PATCH_LEVEL() { return record.patch; }

const char* ZOL_DEPLOY_COMPILE_DATE() { return record.buildDate; }

const char* ZOL_DEPLOY_COMPILE_TIME() { return record.buildTime; }

const char* ZOL_DEPLOY_SCM_ID() { return record.sourceRevision; }

const char* ZOL_DEPLOY_SHORT_APP_NAME() { return "xq"; }

void ZOL_DEPLOY_SHOW_PROGRAM_BANNER(std::ostream& out, const char* name)
{
    // Without a name and before the application stored its arguments, the
    // banner names the application by its short name.
    if (!name) name = record.argv && record.argv[0] ? record.argv[0] : ZOL_DEPLOY_SHORT_APP_NAME();
    out << name << std::endl;
    out << "Version " << record.major << "." << record.minor << "." << record.patch << " ("
        << printable(record.description) << "), built on " << printable(record.buildDate) << " at "
        << printable(record.buildTime) << " (" << printable(record.sourceRevision) << ")." << std::endl;
}

void ZOL_DEPLOY_SHOW_COPYRIGHT_BANNER(std::ostream& out) { out << ZOL_LEGAL_NOTICE << std::endl; }

void ZOL_DEPLOY_SHOW_LOCAL_BANNER(std::ostream&) {}

void ZOL_DEPLOY_SEGV(int)
{
    // Called from a signal handler: only async-signal-safe calls.
    static const char line[] = "ERROR: segmentation violation\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(255);
}

void ZOL_DEPLOY_SET_HOME(const char*) {}

void ZOL_DEPLOY_SET_CRASHLOG_FILE(const char*, const char*) {}

void ZOL_DEPLOY_FINISH() {}
}
