#ifndef QZ_TESTS_ARCHIVELAYOUT_H
#define QZ_TESTS_ARCHIVELAYOUT_H

// An archive file's start as python3 (struct) reads it: the independent
// reading the archive tests compare the writer with.

#include <string>
#include <vector>

namespace QzTest {

struct ArchiveLayout
{
    // The first twelve bytes in upper-case hex, a blank apart.
    std::string header;
    // The name table is sorted by unsigned bytes, without repeats.
    bool namesSorted = false;
    std::vector<std::string> names;
    // The names of the required modules, in file order.
    std::vector<std::string> requiredModules;
    // False when python3 failed to read the file.
    bool read = false;
};

ArchiveLayout archiveLayout(const std::string& path);

} // namespace QzTest

#endif
