#ifndef XQ_ZIPARCHIVE_H
#define XQ_ZIPARCHIVE_H

#include <QByteArray>

#include <minizip/unzip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Xq {

// One member as the archive's central directory lists it, its name read in
// full (never cut at a fixed length).
struct ZipMember
{
    QByteArray name;
    unz_file_info64 info{};
    unz64_file_pos position{};

    bool isDirectory() const { return name.endsWith('/'); }
};

// A zip archive open for reading, closed when the object goes.
class ZipArchive
{
  public:
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    unzFile handle() const { return m_zip; }

    // Every member in archive order; false when the directory cannot be read
    // to its end (the members read so far are kept).
    bool listMembers(std::vector<ZipMember>& members) const;

    // Makes `member` the current member.
    bool select(const ZipMember& member) const;

    enum class ReadResult
    {
        Complete, // every byte, the CRC checked
        Failed,   // not opened, damaged or a wrong CRC: `data` holds what was read before
        TooLarge  // more than the limit; `data` holds the bytes up to it
    };

    // Appends the data of the current member to `data`, at most `limit` bytes.
    ReadResult readCurrent(QByteArray& data, uint64_t limit) const;

  private:
    unzFile m_zip = nullptr;
};

// The full name and information of the archive's current member.
bool readCurrentMember(unzFile zip, ZipMember& member);

} // namespace Xq

#endif
