#ifndef ZOLAPP_DEPLOY_H
#define ZOLAPP_DEPLOY_H

#include <ZolPlugin/Export.h>

#include <ostream>

// The application's version and build information, set once at start-up and
// printed in its banners. The texts are the caller's: they are kept, not copied.
extern "C" {

ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_INITIALIZE(int major, int minor, int patch, int argc, char** argv,
                                             const char* description, const char* sourceRevision,
                                             const char* buildDate, const char* buildTime);
ZOL_PLUGIN_EXPORT int ZOL_DEPLOY_MAJOR_VERSION();
ZOL_PLUGIN_EXPORT int ZOL_DEPLOY_MINOR_VERSION();
ZOL_PLUGIN_EXPORT int ZOL_DEPLOY_PATCH_LEVEL();
ZOL_PLUGIN_EXPORT const char* ZOL_DEPLOY_COMPILE_DATE();
ZOL_PLUGIN_EXPORT const char* ZOL_DEPLOY_COMPILE_TIME();
ZOL_PLUGIN_EXPORT const char* ZOL_DEPLOY_SCM_ID();
ZOL_PLUGIN_EXPORT const char* ZOL_DEPLOY_SHORT_APP_NAME();
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SHOW_PROGRAM_BANNER(std::ostream& out, const char* name);
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SHOW_COPYRIGHT_BANNER(std::ostream& out);
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SHOW_LOCAL_BANNER(std::ostream& out);
// For a fatal-signal handler: one error line, then the process ends with status 255.
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SEGV(int signal);
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SET_HOME(const char* home);
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_SET_CRASHLOG_FILE(const char* folder, const char* name);
ZOL_PLUGIN_EXPORT void ZOL_DEPLOY_FINISH();
}

#endif
