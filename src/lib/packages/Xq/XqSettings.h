#ifndef XQ_XQSETTINGS_H
#define XQ_XQSETTINGS_H

#include <ZolPlugin/Export.h>

#include <QMap>
#include <QString>
#include <QVariant>

class QSettings;

namespace Xq {

// The application's preferences: the user's own (Qt's native settings, user
// scope) between two layers of files found through environment variables.
// Clobber files (XQ_PREFS_CLOBBER_PATH) beat the user's values, which beat
// override files (XQ_PREFS_OVERRIDE_PATH), which beat the caller's default.
class ZOL_PLUGIN_EXPORT XqSettings
{
  public:
    XqSettings();
    ~XqSettings();
    XqSettings(const XqSettings&) = delete;
    XqSettings& operator=(const XqSettings&) = delete;

    // The process's store, made on first use.
    static XqSettings* globalSettings();
    // Syncs and deletes the process's store.
    static void cleanupGlobalSettings();

    // A new QSettings over the user's preferences, owned by the caller.
    QSettings* getQSettings();

    // Groups never nest: each starts from the top level.
    void beginGroup(const QString& name);
    void endGroup();

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // A value that a clobber or override file already supplies is not copied
    // into the user's preferences.
    void setValue(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    // A key a clobber file holds stays.
    void remove(const QString& key);
    void sync();

    static XqSettings* m_globalSettingsP;

  private:
    QString fullKey(const QString& key) const;
    void reportStatus(const char* what);

    QSettings* m_settings = nullptr;
    bool m_errorReported = false;
    QMap<QString, QVariant> m_override;
    QMap<QString, QVariant> m_clobber;
};

// Fills `map` with the keys of the file `fileName` in each folder that the
// environment variable lists (':'-separated); the first-listed folder that
// defines a key decides its value. Unreadable files are reported and skipped.
ZOL_PLUGIN_EXPORT void assembleSettings(QMap<QString, QVariant>& map, const char* variableName,
                                        const QString& fileName);

} // namespace Xq

#endif
