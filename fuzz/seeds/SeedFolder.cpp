/*
 * Writes fuzz inputs to disk, one folder per target. Construction empties that folder and a
 * scratch folder beside it, add and addFile put files into the first, and destruction drops the
 * second. Option words go in front of the file bytes, low byte first, which is the order
 * OptionBits::split reads them back in.
 */
#include "SeedFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ZolFuzz {

SeedFolder::SeedFolder(const std::string& root, const std::string& target, size_t optionBytes)
    : m_folder(root + "/" + target), m_scratch(root + "/" + target + ".scratch"), m_optionBytes(optionBytes)
{
    std::filesystem::remove_all(m_folder);
    std::filesystem::remove_all(m_scratch);
    std::filesystem::create_directories(m_folder);
    std::filesystem::create_directories(m_scratch);
}

SeedFolder::~SeedFolder()
{
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_scratch, ignored);
}

void SeedFolder::add(const std::string& name, const std::string& file, const std::vector<uint64_t>& optionWords)
{
    for (size_t i = 0; i < optionWords.size(); ++i)
    {
        std::string input;
        // With two option bytes the word 0x0102 is written as 02, then 01; higher bytes are
        // dropped.
        for (size_t b = 0; b < m_optionBytes; ++b) input += char((optionWords[i] >> (8 * b)) & 0xFF);
        input += file;
        // A lone word keeps the plain name; with several, each file gets its index, as in
        // "name-0". A name added twice overwrites the earlier file.
        const std::string path = m_folder + "/" + name + (optionWords.size() > 1 ? "-" + std::to_string(i) : "");
        std::ofstream out(path, std::ios::binary);
        out << input;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
}

void SeedFolder::addFile(const std::string& name, const std::string& path, const std::vector<uint64_t>& optionWords)
{
    add(name, fileBytes(path), optionWords);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint64_t> optionVariants(size_t count, int bits)
{
    std::vector<uint64_t> words(count, 0);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 1; i < count; ++i)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Skips the low 20 bits of the state, which repeat with short periods in such a generator.
        // `bits` must stay below 64 for the shift to be defined.
        words[i] = (state >> 20) & ((uint64_t(1) << bits) - 1);
    }
    return words;
}

} // namespace ZolFuzz
