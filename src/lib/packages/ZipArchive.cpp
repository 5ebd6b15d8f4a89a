/*
 * Reads zip archives through a minizip handle, which has one current member at a time. listMembers
 * walks the directory and records positions, select returns to one of them, and readCurrent
 * unpacks whatever is current. The methods are const, yet they move that shared position, so
 * select the member again after any other walk.
 */
#include "ZipArchive.h"

namespace Xq {

// A failed open leaves a null handle, so check isOpen before using the other methods.
ZipArchive::ZipArchive(const std::string& path) : m_zip(unzOpen64(path.c_str())) {}

ZipArchive::~ZipArchive()
{
    if (m_zip) unzClose(m_zip);
}

bool readCurrentMember(unzFile zip, ZipMember& member)
{
    // The first call gives the name's length, the second the name itself.
    if (unzGetCurrentFileInfo64(zip, &member.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    member.name.resize(qsizetype(member.info.size_filename));
    if (member.info.size_filename > 0 &&
        unzGetCurrentFileInfo64(zip, &member.info, member.name.data(), uLong(member.name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return false;
    return unzGetFilePos64(zip, &member.position) == UNZ_OK;
}

bool ZipArchive::listMembers(std::vector<ZipMember>& members) const
{
    int status = unzGoToFirstFile(m_zip);
    while (status == UNZ_OK)
    {
        ZipMember member;
        if (!readCurrentMember(m_zip, member)) return false;
        members.push_back(std::move(member));
        status = unzGoToNextFile(m_zip);
    }
    // Only the end of the list counts as success; any other status means the walk broke off.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::select(const ZipMember& member) const
{
    unz64_file_pos position = member.position;
    return unzGoToFilePos64(m_zip, &position) == UNZ_OK;
}

ZipArchive::ReadResult ZipArchive::readCurrent(QByteArray& data, uint64_t limit) const
{
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) return ReadResult::Failed;
    char piece[256];
    int n;
    bool withinLimit = true;
    while ((n = unzReadCurrentFile(m_zip, piece, sizeof piece)) > 0)
    {
        // Tested before appending, and counting what `data` already held, so the limit is never
        // passed. With an empty `data` and a limit of 600, a 601-byte member stops at its third
        // piece with 512 bytes kept.
        if (uint64_t(data.size()) + uint64_t(n) > limit)
        {
            withinLimit = false;
            break;
        }
        data.append(piece, n);
    }
    // Closing checks the CRC once the whole member was read.
    const int closed = unzCloseCurrentFile(m_zip);
    if (!withinLimit) return ReadResult::TooLarge;
    return n == 0 && closed == UNZ_OK ? ReadResult::Complete : ReadResult::Failed;
}

} // namespace Xq
