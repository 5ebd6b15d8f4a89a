#include "PackageNames.h"

#include <QDir>
#include <QFileInfo>

namespace Xq {

const QRegularExpression& versionedPackagePattern()
{
    static const QRegularExpression pattern("(.*)-[0-9]+\\.[0-9]+\\.xqpkg");
    return pattern;
}

const QRegularExpression& bundlePattern()
{
    static const QRegularExpression pattern("(.*)-[0-9]+\\.[0-9]+\\.xqpkgs");
    return pattern;
}

const QRegularExpression& zipPattern()
{
    static const QRegularExpression pattern("(.*)\\.zip");
    return pattern;
}

QString packageBaseName(const QString& fileName)
{
    for (const QRegularExpression* pattern : {&versionedPackagePattern(), &zipPattern()})
    {
        const QRegularExpressionMatch match = pattern->match(fileName);
        if (match.hasMatch()) return match.captured(1);
    }
    return QString();
}

bool isListedArchiveName(const QString& fileName, Qt::CaseSensitivity cs)
{
    return fileName.endsWith(".zip", cs) || fileName.endsWith("xqpkg", cs) || fileName.endsWith("xqpkgs", cs);
}

namespace {

// Whether the file's folder, followed through links, has the name `folder`.
bool isIn(const QFileInfo& file, const char* folder)
{
    const QString canonical = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString name = QDir(canonical.isEmpty() ? file.absolutePath() : canonical).dirName();
    return name.compare(QLatin1String(folder), Qt::CaseInsensitive) == 0;
}

bool isNamed(const QFileInfo& file, const char* name)
{
    return file.fileName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isManagerRecord(const QString& path)
{
    const QFileInfo file(QDir::cleanPath(path));
    return (isIn(file, "Packages") && isNamed(file, "xqinstall")) ||
           (isIn(file, "Qz") && (isNamed(file, "xqload") || isNamed(file, "xqload2")));
}

bool isManagerFile(const QString& path)
{
    const QFileInfo file(QDir::cleanPath(path));
    return isManagerRecord(path) || (isIn(file, "Packages") && isListedArchiveName(file.fileName(), Qt::CaseInsensitive));
}

} // namespace Xq
