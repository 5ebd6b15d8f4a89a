#include "Xq/XqSettings.h"

#include "SettingsStatus.h"

#include "ZolQtCoreUtil/UTF8.h"

#include <lattix/tokenize.h>

#include <QDir>
#include <QSettings>

#include <cstdlib>
#include <vector>

namespace Xq {

void assembleSettings(QMap<QString, QVariant>& map, const char* variableName, const QString& fileName)
{
    const char* list = std::getenv(variableName);
    if (!list) return;
    std::vector<std::string> folders;
    lattix::tokenize(folders, list, ":");
    // Last to first: a folder listed earlier replaces what a later one set.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    {
        const QDir dir(ZolQtCoreUtil::UTF8::qconvert(*folder));
        if (!dir.exists(fileName)) continue;
        QSettings file(dir.absoluteFilePath(fileName), QSettings::NativeFormat);
        file.setFallbacksEnabled(false);
        if (file.status() != QSettings::NoError)
        {
            reportSettingsStatus("was unable to read settings for", file);
            continue;
        }
        for (const QString& key : file.allKeys()) map.insert(key, file.value(key));
    }
}

} // namespace Xq
