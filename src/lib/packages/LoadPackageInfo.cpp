#include "FolderExpansion.h"
#include "PackageDescription.h"
#include "PackageNames.h"
#include "VersionRule.h"
#include "ZipArchive.h"
#include "Xq/PackageManager.h"

#include "ZolApp/Deploy.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <ZolUtil/Path.h>

#include <QDir>
#include <QFileInfo>

namespace Xq {

namespace {

using ZolQtCoreUtil::UTF8::qconvert;

// The description is read whole into memory: a small archive must not make
// the reader allocate more than this for it.
constexpr uint64_t maxDescriptionBytes = uint64_t(1) << 20;

// Reads the "PACKAGE" member (the first member of exactly that name) into
// `text`; false when there is none or it is too large to read.
bool readDescriptionMember(const ZipArchive& zip, const std::vector<ZipMember>& members, const QString& zipFile,
                           QByteArray& text)
{
    for (const ZipMember& member : members)
    {
        if (member.name != "PACKAGE") continue;
        if (member.info.uncompressed_size > maxDescriptionBytes)
        {
            refuseDescription(zipFile, "is larger than 1 MiB");
            return false;
        }
        if (!zip.select(member)) return false;
        if (zip.readCurrent(text, maxDescriptionBytes) == ZipArchive::ReadResult::TooLarge)
        {
            refuseDescription(zipFile, "is larger than 1 MiB");
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

void PackageManager::loadPackageInfo(const QString& path)
{
    if (findPackageIndexByZip(path) != -1) return;

    const QFileInfo info(path);
    QString zipFile = info.canonicalFilePath();
    auto zip = std::make_unique<ZipArchive>(qconvert(zipFile));
    if (!zip->isOpen())
    {
        zipFile = info.absoluteFilePath();
        zip = std::make_unique<ZipArchive>(qconvert(zipFile));
        if (!zip->isOpen()) return;
    }

    const int index = int(m_packages.size());
    m_packages.append(Package());
    m_zipIndex.insert(zipFile, index);
    Package& package = m_packages.last();
    package.zipFile = zipFile;
    package.zipFileWritable = ZolUtil::isWritable(qconvert(zipFile));
    package.dirWritable = ZolUtil::isWritable(qconvert(QFileInfo(zipFile).absoluteDir().absolutePath()));

    std::vector<ZipMember> members;
    zip->listMembers(members);
    for (const ZipMember& member : members)
        if (!member.isDirectory() && member.name != "PACKAGE") package.files.append(QString::fromUtf8(member.name));

    QByteArray text;
    const bool described = readDescriptionMember(*zip, members, zipFile, text);
    zip.reset();
    if (!described || text.isEmpty()) return;

    package.openxqVersion = "1.0.0";
    if (readPackageDescription(text, package) != DescriptionRead::Read) return;
    package.compatible = versionCompatible(package.xqVersion, ZOL_DEPLOY_MAJOR_VERSION(), ZOL_DEPLOY_MINOR_VERSION(),
                                           ZOL_DEPLOY_PATCH_LEVEL());
    package.zipFileExists = true;
    package.installing = false;
    expandFolders(package);
    package.baseName = packageBaseName(QFileInfo(zipFile).fileName());
}

} // namespace Xq
