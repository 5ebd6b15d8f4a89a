#ifndef XQ_ARCHIVECHECKS_H
#define XQ_ARCHIVECHECKS_H

#include "ZipArchive.h"

#include <QHash>
#include <QString>

#include <string>
#include <vector>

namespace Xq {

// Most declared data an archive may unpack to.
constexpr uint64_t maxArchiveDataBytes = uint64_t(4) << 30;

// Checks an archive's members before anything is unpacked: names in UTF-8,
// no name twice, no symbolic link, no two members sharing compressed data
// (the way small archives claim huge contents), at most 4 GiB declared in
// all. On the first problem prints one "ERROR: " line naming `archive` and
// the member, and returns false.
bool checkMemberList(const ZipArchive& zip, const std::vector<ZipMember>& members, const QString& archive);

// The files an archive's members are written to: two members that would
// write one file (as 'a.qz' and 'sub/a.qz' of a package, or 'x' and './x' of
// a bundle) are refused.
class DestinationSet
{
  public:
    explicit DestinationSet(const QString& archive) : m_archive(archive) {}

    // Records `member`'s file; false (with one "ERROR: " line) when another
    // member writes it too.
    bool add(const QString& member, const QString& path);

  private:
    QString m_archive;
    QHash<QString, QString> m_members; // cleaned path to member
};

// Prints "ERROR: <archive>: <subject> <problem>" as one line (control
// characters of the names shown as '?').
void reportRefusal(const QString& archive, const QString& subject, const std::string& problem);

// Whether a member is a symbolic link (a Unix mode in its external attributes).
bool isSymbolicLink(const ZipMember& member);

// Reads the current member's data through `sink` (called with each piece):
// true when the data end exactly at the declared size and the CRC matches.
template <typename Sink>
bool readVerified(unzFile zip, const ZipMember& member, Sink&& sink);

// The first member of `members` named `name`, or null.
const ZipMember* findMember(const std::vector<ZipMember>& members, const QString& name);

// Reads the whole member, discarding its data: whether it is intact.
bool verifyMember(const ZipArchive& zip, const ZipMember& member);

class OutputFile;

// Writes the member's data into `out` and closes it: false when the data
// are damaged or could not be written.
bool extractMember(const ZipArchive& zip, const ZipMember& member, OutputFile& out);

// Implementation.

template <typename Sink>
bool readVerified(unzFile zip, const ZipMember& member, Sink&& sink)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    char piece[8192];
    uint64_t total = 0;
    int n;
    bool sunk = true;
    while ((n = unzReadCurrentFile(zip, piece, sizeof piece)) > 0)
    {
        total += uint64_t(n);
        if (total > member.info.uncompressed_size || !sink(piece, size_t(n)))
        {
            sunk = false;
            break;
        }
    }
    // The reader checks the CRC on closing, once it has read the declared
    // size; data that end early are caught by the count.
    const int closed = unzCloseCurrentFile(zip);
    return sunk && n == 0 && closed == UNZ_OK && total == member.info.uncompressed_size;
}

} // namespace Xq

#endif
