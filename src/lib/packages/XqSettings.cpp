/*
 * Looks a preference up in the clobber map, then the user's QSettings, then the override map, and
 * writes changes only to the QSettings. The maps are filled in the constructor and keyed by the
 * full path, while the QSettings takes keys relative to its open group; fullKey bridges the two.
 * globalSettings makes the shared store and cleanupGlobalSettings destroys it.
 */
#include "Xq/XqSettings.h"

#include "SettingsStatus.h"

#include "Xq/PackageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <iostream>

namespace Xq {

namespace {

const char* const organization = "PlimbSoftware";
const char* const application = "XQ";
const char* const alternativeApplication = "XQALT";

} // namespace

XqSettings* XqSettings::m_globalSettingsP = nullptr;

XqSettings::XqSettings()
{
    // The shared pointer is assigned only after this constructor returns, so the store made by
    // globalSettings does not trigger the message itself.
    if (m_globalSettingsP) std::cerr << "ERROR: XqSettings instantiated multiple times!" << std::endl;
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setOrganizationDomain(XQ_ORGANIZATION_DOMAIN);
    // getQSettings picks the application name by this same flag, so it must be set before the
    // store is made. This branch leaves both maps empty.
    if (PackageManager::m_ignorePrefs)
    {
        // The alternative preferences start empty in every process.
        m_settings = getQSettings();
        m_settings->clear();
        delete m_settings;
        m_settings = getQSettings();
        return;
    }
    // Only the last path component is kept; assembleSettings looks for that name in the folders
    // each variable lists.
    const QString fileName =
        QFileInfo(QDir::homePath() + "/Library/Preferences/com." + organization + "." + application + ".plist")
            .fileName();
    assembleSettings(m_override, "XQ_PREFS_OVERRIDE_PATH", fileName);
    assembleSettings(m_clobber, "XQ_PREFS_CLOBBER_PATH", fileName);
    QCoreApplication::setApplicationName(application);
    m_settings = getQSettings();
}

XqSettings::~XqSettings()
{
    // m_errorReported keeps a failure that sync already printed from being printed again.
    if (m_settings->status() != QSettings::NoError && !m_errorReported) reportStatus("encountered error with");
    delete m_settings;
}

XqSettings* XqSettings::globalSettings()
{
    if (!m_globalSettingsP) m_globalSettingsP = new XqSettings;
    return m_globalSettingsP;
}

void XqSettings::cleanupGlobalSettings()
{
    if (!m_globalSettingsP) return;
    m_globalSettingsP->sync();
    delete m_globalSettingsP;
    // Lets a later globalSettings call build a new store; pointers handed out earlier are no
    // longer valid.
    m_globalSettingsP = nullptr;
}

QSettings* XqSettings::getQSettings()
{
    auto* settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope, organization,
                                   PackageManager::m_ignorePrefs ? alternativeApplication : application);
    // Otherwise QSettings would also search its fallback locations, and contains would be true for
    // keys the user never set.
    settings->setFallbacksEnabled(false);
    if (settings->status() != QSettings::NoError) reportSettingsStatus("was unable to read settings for", *settings);
    return settings;
}

void XqSettings::beginGroup(const QString& name)
{
    while (!m_settings->group().isEmpty()) m_settings->endGroup();
    m_settings->beginGroup(name);
}

void XqSettings::endGroup() { m_settings->endGroup(); }

QString XqSettings::fullKey(const QString& key) const
{
    // With no group open the key is already whole, as allKeys() lists it.
    const QString group = m_settings->group();
    // Group "view" and key "zoom" give "view/zoom", the form used in both maps.
    return group.isEmpty() ? key : group + "/" + key;
}

QVariant XqSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const QString full = fullKey(key);
    if (m_clobber.contains(full)) return m_clobber.value(full);
    if (m_settings->contains(key)) return m_settings->value(key, defaultValue);
    if (m_override.contains(full)) return m_override.value(full);
    return defaultValue;
}

void XqSettings::setValue(const QString& key, const QVariant& value)
{
    const QString full = fullKey(key);
    const auto clobbered = m_clobber.find(full);
    if (clobbered != m_clobber.end())
    {
        // An equal value is already in force, so nothing is stored. A different one must remove
        // the clobber entry, or value would go on returning the old one: with 5 clobbered, setting
        // 5 returns here and setting 7 erases the entry and is stored.
        if (value == *clobbered) return;
        m_clobber.erase(clobbered);
    }
    const auto overridden = m_override.find(full);
    // The override counts only while the user has no value of their own, since that value would
    // beat it anyway.
    if (overridden != m_override.end() && !m_settings->contains(key))
    {
        if (value == *overridden) return;
        m_override.erase(overridden);
    }
    m_settings->setValue(key, value);
    sync();
}

bool XqSettings::contains(const QString& key) const
{
    const QString full = fullKey(key);
    return m_clobber.contains(full) || m_settings->contains(key) || m_override.contains(full);
}

void XqSettings::remove(const QString& key)
{
    if (m_clobber.contains(fullKey(key))) return;
    // An override for the key stays in its map, so contains can still be true afterwards.
    if (m_settings->contains(key)) m_settings->remove(key);
}

void XqSettings::sync()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError && !m_errorReported)
    {
        reportStatus("was unable to write settings for");
        m_errorReported = true;
    }
}

void XqSettings::reportStatus(const char* what) { reportSettingsStatus(what, *m_settings); }

} // namespace Xq
