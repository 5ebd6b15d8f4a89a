#ifndef XQ_SETTINGSSTATUS_H
#define XQ_SETTINGSSTATUS_H

class QSettings;

namespace Xq {

// Prints "ERROR: XqSettings <what>: '<file>' err: <status>" on standard error.
void reportSettingsStatus(const char* what, const QSettings& settings);

} // namespace Xq

#endif
