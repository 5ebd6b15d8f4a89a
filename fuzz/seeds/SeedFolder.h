#ifndef ZOL_FUZZ_SEEDFOLDER_H
#define ZOL_FUZZ_SEEDFOLDER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZolFuzz {

// The seed corpus of one fuzz target: a folder of inputs, each a file made by
// the tests' fixture code, led by the option bytes the target takes first.
class SeedFolder
{
  public:
    // `root`/`target`, emptied; `optionBytes` leading bytes per input.
    SeedFolder(const std::string& root, const std::string& target, size_t optionBytes);

    // One input per option word (its low `optionBytes` bytes, lowest first),
    // or, for a target without options, the file alone.
    void add(const std::string& name, const std::string& file, const std::vector<uint64_t>& optionWords = {0});
    // As add, with the bytes of the file at `path`.
    void addFile(const std::string& name, const std::string& path, const std::vector<uint64_t>& optionWords = {0});
    // A scratch folder for fixtures that write files, removed with the seed folder's object.
    const std::string& scratch() const { return m_scratch; }

    ~SeedFolder();
    SeedFolder(const SeedFolder&) = delete;
    SeedFolder& operator=(const SeedFolder&) = delete;

  private:
    std::string m_folder;
    std::string m_scratch;
    size_t m_optionBytes;
};

std::string fileBytes(const std::string& path);

// `count` option words of `bits` bits: all zero first, then a fixed
// pseudo-random sequence, the same on every run.
std::vector<uint64_t> optionVariants(size_t count, int bits);

// A Cineon file of our float writer (the Cineon tests' fixture), a ramp.
void writeCineonFile(const std::string& path, int width, int height);

// The seeds of each target, each into `root`/<target name>.
void writeExrSeeds(const std::string& root);
void writeDpxSeeds(const std::string& root);
void writeCineonSeeds(const std::string& root);
void writeHtj2kSeeds(const std::string& root);
void writeQelSeeds(const std::string& root);
void writeQelImageSeeds(const std::string& root);
void writeJpegSeeds(const std::string& root);
void writePngSeeds(const std::string& root);
void writeNsimageSeeds(const std::string& root);
void writeTargaSeeds(const std::string& root);
void writeTiffSeeds(const std::string& root);
void writeMp4v2Seeds(const std::string& root);
void writeStdinSeeds(const std::string& root);
void writeXQLinkURLSeeds(const std::string& root);
void writeSmallFormatSeeds(const std::string& root);
void writeArriSeeds(const std::string& root);
void writeR3dSeeds(const std::string& root);
void writeMistikaSeeds(const std::string& root);
void writeQzSeeds(const std::string& root);
void writeGlyphDrawSeeds(const std::string& root);
void writePackageSeeds(const std::string& root);
void writeAjaOptionSeeds(const std::string& root);
void writeBmdHDRMetadataSeeds(const std::string& root);

} // namespace ZolFuzz

#endif
