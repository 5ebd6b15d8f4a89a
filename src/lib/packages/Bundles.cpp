#include "Xq/PackageManager.h"

#include "ArchiveChecks.h"
#include "BundleChecks.h"
#include "OutputFile.h"
#include "PackageNames.h"
#include "SafePaths.h"
#include "ZipArchive.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

namespace {

// A member of a bundle is written only under its own name inside the
// target folder: no absolute name, no "..", no link.
bool isSafeBundleMember(const ZipMember& member)
{
    return isContainedRelativePath(QString::fromUtf8(member.name)) && !member.name.isEmpty() &&
           !isSymbolicLink(member);
}

// Whether a folder between `directory` and the member's file is a symbolic
// link, through which the member would be written elsewhere.
bool passesThroughLink(const std::string& directory, const QByteArray& name)
{
    std::string path = directory;
    const QList<QByteArray> components = name.split('/');
    for (qsizetype i = 0; i + 1 < components.size(); ++i)
    {
        path += "/" + components[i].toStdString();
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
    }
    return false;
}

// Whether the file is a zip archive without members: only its end record,
// which the zip reader does not find at the very start of a file.
bool isEmptyZip(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char record[22];
    if (!in.read(record, sizeof record)) return false;
    const bool endRecordFirst = std::string(record, 4) == "PK\x05\x06";
    const bool noEntries = record[10] == 0 && record[11] == 0;
    const size_t commentLength = size_t(uint8_t(record[20])) | size_t(uint8_t(record[21])) << 8;
    in.seekg(0, std::ios::end);
    return endRecordFirst && noEntries && size_t(in.tellg()) == sizeof record + commentLength;
}

} // namespace

bool checkBundle(const QString& path, const QString& directory, const QStringList& replaceable,
                 QStringList* replaced)
{
    ZipArchive zip(qconvert(path));
    std::vector<ZipMember> members;
    if (!zip.isOpen() && isEmptyZip(qconvert(path))) return true;
    if (!zip.isOpen() || !zip.listMembers(members))
    {
        reportRefusal(path, "", "cannot be read as a zip archive");
        return false;
    }
    if (!checkMemberList(zip, members, path)) return false;
    DestinationSet targets(path);
    for (const ZipMember& member : members)
    {
        const QString memberName = QString::fromUtf8(member.name);
        const QString name = "member '" + memberName + "'";
        if (!isSafeBundleMember(member))
        {
            reportRefusal(path, name, "would be written outside the folder the bundle is unpacked into");
            return false;
        }
        if (member.isDirectory()) continue;
        const QString target = QDir::cleanPath(directory + "/" + memberName);
        if (isManagerRecord(target))
        {
            reportRefusal(path, name, "would replace the package manager's own file " + printableName(target));
            return false;
        }
        if (!targets.add(memberName, target)) return false;
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink())
        {
            if (!replaceable.contains(targetInfo.canonicalFilePath()))
            {
                reportRefusal(path, name, std::string("would replace the existing ") +
                                              (targetInfo.isDir() ? "folder " : "file ") + printableName(target));
                return false;
            }
            if (replaced) replaced->append(target);
        }
        if (!verifyMember(zip, member))
        {
            reportRefusal(path, name, "is damaged: its data do not match its size or CRC");
            return false;
        }
    }
    return true;
}

bool PackageManager::isBundle(const QString& path)
{
    const std::string text = qconvert(path);
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos)
    {
        std::cerr << "ERROR: Unsupported file type. Ensure each package has the extension 'xqpkg', 'zip' or 'xqpkgs'"
                  << std::endl;
        return false;
    }
    if (dot + 1 == text.size())
    {
        std::cerr << "ERROR: File paths cannot end with a dot/period. Extension cannot be determined." << std::endl;
        return false;
    }
    const std::string extension = text.substr(dot + 1);
    if (extension == "xqpkgs") return true;
    if (extension != "zip") return false;
    ZipArchive zip(text);
    if (!zip.isOpen())
    {
        if (isEmptyZip(text)) return true;
        std::cerr << "ERROR: Failed to open zip file" << std::endl;
        return false;
    }
    std::vector<ZipMember> members;
    zip.listMembers(members);
    for (const ZipMember& member : members)
        if (member.name == "PACKAGE") return false;
    return true;
}

std::vector<QString> PackageManager::handleBundle(const QString& bundle, const QString& directory)
{
    std::vector<QString> written = unzipBundle(qconvert(bundle), qconvert(directory));
    if (written.empty()) std::cerr << "ERROR: Unable to unzip bundle." << std::endl;
    return written;
}

std::vector<QString> unzipBundle(const std::string& zip, const std::string& directory)
{
    std::vector<QString> written;
    // A bundle that would write outside the folder, replace a file, or holds
    // damaged data, is refused whole.
    if (!checkBundle(qconvert(zip), qconvert(directory))) return written;
    unzFile archive = unzOpen64(zip.c_str());
    if (!archive)
    {
        std::cerr << "ERROR: Unable to open zip file" << std::endl;
        return written;
    }
    if (unzGoToFirstFile(archive) != UNZ_OK)
    {
        std::cerr << "ERROR: Unable to find first file in zip" << std::endl;
        unzClose(archive);
        return written;
    }
    do
    {
        const QString path = extractFile(archive, directory);
        if (path.isEmpty()) std::cerr << "ERROR: Unable to extract zip file" << std::endl;
        else written.push_back(path);
    } while (unzGoToNextFile(archive) == UNZ_OK);
    unzClose(archive);
    return written;
}

QString extractFile(void* zip, const std::string& directory)
{
    ZipMember member;
    if (!readCurrentMember(zip, member))
    {
        std::cerr << "ERROR: Unable to get file info" << std::endl;
        return QString();
    }
    if (!isSafeBundleMember(member) || passesThroughLink(directory, member.name))
    {
        std::cerr << "ERROR: Unsafe member in zip: " << printableName(QString::fromUtf8(member.name)) << std::endl;
        return QString();
    }
    const QString path = qconvert(directory + "/") + QString::fromUtf8(member.name);
    if (member.isDirectory())
    {
        std::cerr << "ERROR: Unable to open output file" << std::endl;
        return QString();
    }
    OutputFile out(path);
    if (!out.isOpen())
    {
        std::cerr << "ERROR: Unable to open output file" << std::endl;
        return QString();
    }
    if (!readVerified(zip, member, [&](const char* data, size_t size) { return out.write(data, size); }) ||
        !out.close() || !out.commit())
    {
        std::cerr << "ERROR: Unable to write " << printableName(path) << " whole" << std::endl;
        return QString();
    }
    return path;
}

} // namespace Xq
