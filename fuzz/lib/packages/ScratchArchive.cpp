#include "ScratchArchive.h"

#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ZolFuzz {

ScratchArchive::ScratchArchive(const std::string& fileName)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zolfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_base = pattern;
    m_root = m_base + "/root";
    m_sentinel = m_base + "/sentinel";
    std::filesystem::create_directories(m_root + "/Packages");
    std::filesystem::create_directories(m_sentinel);
    m_path = m_root + "/Packages/" + fileName;
}

ScratchArchive::~ScratchArchive()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_base, ignored);
}

void ScratchArchive::assign(const uint8_t* data, size_t size) const
{
    std::ofstream(m_path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    std::streamsize(size));
}

void ScratchArchive::assignDescription(const uint8_t* data, size_t size) const
{
    writeZip(m_path, {{"PACKAGE", std::string(reinterpret_cast<const char*>(data), size)}});
}

void ScratchArchive::writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot write " + path);
    for (const auto& [name, data] : members)
    {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
        zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

} // namespace ZolFuzz
