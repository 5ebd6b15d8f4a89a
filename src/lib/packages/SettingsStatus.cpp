/*
 * Writes a settings file's name and its QSettings status, as a number, on one error line for
 * XqSettings.
 */
#include "SettingsStatus.h"

#include "ZolQtCoreUtil/UTF8.h"

#include <QSettings>

#include <iostream>

namespace Xq {

void reportSettingsStatus(const char* what, const QSettings& settings)
{
    std::cerr << "ERROR: XqSettings " << what << ": '" << ZolQtCoreUtil::UTF8::qconvert(settings.fileName())
              << "' err: " << int(settings.status()) << std::endl;
}

} // namespace Xq
