#include "Xq/PackageManager.h"

#include "PackageNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Xq {

bool PackageManager::m_ignorePrefs = false;

PackageManager::PackageManager() = default;

PackageManager::~PackageManager() = default;

namespace {

// A name's versioned archive, the whole text: "foo" finds 'foo-1.0.xqpkg' but
// neither 'barfoo-1.0.xqpkg' nor 'foo-bar-1.0.xqpkg', so a requirement never
// designates another package whose name merely contains it.
QRegularExpression versionedArchiveOf(const QString& name)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(name) +
                                                                  "-[0-9]+\\.[0-9]+\\.xqpkg"));
}

} // namespace

int PackageManager::findPackageIndexByZip(const QString& name)
{
    const QString canonicalName = QFileInfo(name).canonicalFilePath();
    const QRegularExpression pattern = versionedArchiveOf(name);
    for (int i = 0; i < m_packages.size(); ++i)
    {
        const QFileInfo archive(m_packages[i].zipFile);
        const QString absolutePath = archive.absoluteFilePath();
        if (archive.fileName() == name || absolutePath == name || absolutePath == canonicalName ||
            pattern.match(archive.fileName()).hasMatch() || pattern.match(absolutePath).hasMatch())
            return i;
    }
    return -1;
}

int PackageManager::auxFileIndex(Package& package, const QString& member)
{
    for (int i = 0; i < package.auxFiles.size(); ++i)
        if (package.auxFiles[i].file == member) return i;
    return -1;
}

QString PackageManager::expandVarsInPath(Package& package, const QString& path)
{
    return QString(path).replace("$PACKAGE", package.baseName);
}

} // namespace Xq
