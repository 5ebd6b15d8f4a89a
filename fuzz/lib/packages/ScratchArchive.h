#ifndef ZOL_FUZZ_SCRATCHARCHIVE_H
#define ZOL_FUZZ_SCRATCHARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZolFuzz {

// A package archive on disk for each input, in the "Packages" folder of a
// support folder made once (with an empty sentinel folder beside it) and
// removed at exit: the package manager opens archives by path, names
// packages after their file names and installs beside the archive.
class ScratchArchive
{
  public:
    // `fileName` is the archive's name inside the folder's "Packages" folder.
    explicit ScratchArchive(const std::string& fileName);
    ~ScratchArchive();
    ScratchArchive(const ScratchArchive&) = delete;
    ScratchArchive& operator=(const ScratchArchive&) = delete;

    const std::string& root() const { return m_root; }
    const std::string& sentinel() const { return m_sentinel; }
    const std::string& path() const { return m_path; }

    // The archive is exactly these bytes.
    void assign(const uint8_t* data, size_t size) const;
    // The archive holds one stored member "PACKAGE" with these bytes.
    void assignDescription(const uint8_t* data, size_t size) const;

    // Writes a zip archive of stored members (name, data) at `path`.
    static void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members);

  private:
    std::string m_base;
    std::string m_root;
    std::string m_sentinel;
    std::string m_path;
};

} // namespace ZolFuzz

#endif
