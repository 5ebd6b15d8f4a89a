#include "PackageNames.h"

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

} // namespace Xq
