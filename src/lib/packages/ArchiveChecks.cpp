#include "ArchiveChecks.h"

#include "OutputFile.h"
#include "SafePaths.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QDir>

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <set>

namespace Xq {

namespace {

void refuse(const QString& archive, const ZipMember* member, const char* problem)
{
    reportRefusal(archive, member ? "member '" + QString::fromUtf8(member->name) + "'" : QString(), problem);
}

// The bytes of a member's compressed data in the archive.
struct Extent
{
    uint64_t begin;
    uint64_t end;
    const ZipMember* member;
};

} // namespace

void reportRefusal(const QString& archive, const QString& subject, const std::string& problem)
{
    std::cerr << "ERROR: " << printableName(archive) << ": " << printableName(subject) << (subject.isEmpty() ? "" : " ")
              << problem << std::endl;
}

bool isSymbolicLink(const ZipMember& member)
{
    const bool unixMode = (member.info.version >> 8) == 3;
    return unixMode && ((member.info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

bool checkMemberList(const ZipArchive& zip, const std::vector<ZipMember>& members, const QString& archive)
{
    std::set<QByteArray> names;
    uint64_t declared = 0;
    std::vector<Extent> extents;
    for (const ZipMember& member : members)
    {
        if (QString::fromUtf8(member.name).toUtf8() != member.name)
        {
            refuse(archive, &member, "has a name that is not UTF-8");
            return false;
        }
        if (!names.insert(member.name).second)
        {
            refuse(archive, &member, "appears twice");
            return false;
        }
        if (isSymbolicLink(member))
        {
            refuse(archive, &member, "is a symbolic link");
            return false;
        }
        declared += std::min<uint64_t>(member.info.uncompressed_size, maxArchiveDataBytes + 1);
        if (declared > maxArchiveDataBytes)
        {
            refuse(archive, nullptr, "declares more than 4 GiB of data");
            return false;
        }
        if (!zip.select(member) || unzOpenCurrentFile(zip.handle()) != UNZ_OK)
        {
            refuse(archive, &member, "cannot be read");
            return false;
        }
        const uint64_t begin = unzGetCurrentFileZStreamPos64(zip.handle());
        unzCloseCurrentFile(zip.handle());
        extents.push_back({begin, begin + member.info.compressed_size, &member});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].begin < extents[i - 1].end)
        {
            refuse(archive, extents[i].member, "shares its data with another member");
            return false;
        }
    return true;
}

bool DestinationSet::add(const QString& member, const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    const auto found = m_members.constFind(cleaned);
    if (found == m_members.constEnd())
    {
        m_members.insert(cleaned, member);
        return true;
    }
    reportRefusal(m_archive, "members '" + found.value() + "' and '" + member + "'",
                  "would both be written to " + printableName(path));
    return false;
}

const ZipMember* findMember(const std::vector<ZipMember>& members, const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    for (const ZipMember& member : members)
        if (member.name == bytes) return &member;
    return nullptr;
}

bool verifyMember(const ZipArchive& zip, const ZipMember& member)
{
    return zip.select(member) && readVerified(zip.handle(), member, [](const char*, size_t) { return true; });
}

bool extractMember(const ZipArchive& zip, const ZipMember& member, OutputFile& out)
{
    if (!out.isOpen() || !zip.select(member)) return false;
    const bool read = readVerified(zip.handle(), member, [&](const char* data, size_t size) { return out.write(data, size); });
    return out.close() && read;
}

} // namespace Xq
