/*
 * Has a python3 script decode the start of an archive, then rebuilds a struct from the lines it
 * prints. The script prints the header, the result of the sorting check and two counts before the
 * names, so that the number of lines can be checked before they are split. On a mismatch the
 * struct goes back with its read flag still false.
 */
#include "ArchiveLayout.h"

#include "PythonLines.h"

#include <cstdlib>

namespace QzTest {

// The name count stands at byte 16 and the zero-terminated names start at byte 20; required
// modules are stored as indexes into those names.
ArchiveLayout archiveLayout(const std::string& path)
{
    // Counts first, so that the lines split without guessing.
    const std::vector<std::string> lines = pythonLines("import struct\n"
                                                       "d = open('" +
                                                       path +
                                                       "', 'rb').read()\n"
                                                       "print(d[:12].hex(' ').upper())\n"
                                                       "(n,) = struct.unpack_from('<I', d, 16)\n"
                                                       "at, names = 20, []\n"
                                                       "for i in range(n):\n"
                                                       "    end = d.index(b'\\0', at)\n"
                                                       "    names.append(d[at:end]); at = end + 1\n"
                                                       "print(names == sorted(names) and len(set(names)) == n)\n"
                                                       "(r,) = struct.unpack_from('<I', d, at)\n"
                                                       "ids = struct.unpack_from('<%dI' % r, d, at + 4)\n"
                                                       "print(n); print(r)\n"
                                                       "for x in names + [names[i] for i in ids]: print(x.decode())\n");
    ArchiveLayout layout;
    if (lines.size() < 4) return layout;
    const size_t names = std::strtoul(lines[2].c_str(), nullptr, 10);
    const size_t required = std::strtoul(lines[3].c_str(), nullptr, 10);
    // With 3 names and 1 required module there must be 4 + 3 + 1 = 8 lines.
    if (lines.size() != 4 + names + required) return layout;
    layout.header = lines[0];
    layout.namesSorted = lines[1] == "True";
    layout.names.assign(lines.begin() + 4, lines.begin() + 4 + long(names));
    layout.requiredModules.assign(lines.begin() + 4 + long(names), lines.end());
    layout.read = true;
    return layout;
}

} // namespace QzTest
