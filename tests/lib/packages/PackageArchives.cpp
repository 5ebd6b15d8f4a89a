#include "PackageArchives.h"

#include <ZolTest/TempDir.h>

#include <fstream>

namespace PackageTest {

namespace {

std::string hex(const std::string& bytes)
{
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes)
    {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

bool writeArchive(const std::string& path, const std::vector<Member>& members)
{
    const std::string manifest = path + ".manifest";
    {
        std::ofstream out(manifest);
        for (const Member& member : members)
            out << hex(member.name) << " " << hex(member.data) << " " << member.options << "\n";
    }
    const int status = ZolTest::run("'" PYTHON3 "' '" MAKE_ARCHIVE "' '" + path + "' '" + manifest + "'");
    std::remove(manifest.c_str());
    return status == 0;
}

bool writePackage(const std::string& path, const std::string& description, const std::vector<Member>& members)
{
    std::vector<Member> all{{"PACKAGE", description, "stored"}};
    all.insert(all.end(), members.begin(), members.end());
    return writeArchive(path, all);
}

std::string fullDescription()
{
    return "package: Full Example\n"
           "author: A. Author\n"
           "organization: Example Org\n"
           "contact: author@example.org\n"
           "version: 1.2\n"
           "url: http://example.org/full\n"
           "icon: full.png\n"
           "requires: base  extra\n"
           "xq: 4.1\n"
           "openxq: 1.5\n"
           "imageio: a.so\n"
           "movieio: m.so\n"
           "optional: true\n"
           "system: true\n"
           "hidden: True\n"
           "description: <p>A <b>full</b> package</p>\n"
           "modes:\n"
           "  - file: m.qz\n"
           "    menu: Full Mode\n"
           "    shortcut: F\n"
           "    event: full-event\n"
           "    load: immediate\n"
           "    icon: mode.png\n"
           "    requires: one two\n"
           "  - file: lib/m.so\n"
           "    load: delay\n"
           "files:\n"
           "  - file: readme.txt\n"
           "    location: $PACKAGE/docs\n"
           "folders:\n"
           "  - folder: data\n"
           "    location: L\n";
}

std::vector<Member> fullMembers()
{
    return {{"m.qz", "module m\n"},          {"lib/", ""},           {"lib/m.so", "\x7f" "ELF m"},
            {"a.so", "\x7f" "ELF a"},        {"m.so", "\x7f" "ELF mm"}, {"readme.txt", "read me\n"},
            {"data/", ""},                   {"data/img/a.png", "png"}, {"data/b.txt", "b"},
            {"docs/PACKAGE", "not the description"}};
}

} // namespace PackageTest
