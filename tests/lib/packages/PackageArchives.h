#ifndef ZOL_TEST_PACKAGEARCHIVES_H
#define ZOL_TEST_PACKAGEARCHIVES_H

#include <string>
#include <vector>

namespace PackageTest {

struct Member
{
    Member(std::string name, std::string data, std::string options = "")
        : name(std::move(name)), data(std::move(data)), options(std::move(options))
    {
    }

    std::string name;
    std::string data;
    // make_archive.py's options: "stored", "badcrc", "oversize", "overlap".
    std::string options;
};

// Writes a zip archive of `members`, in order, with python3's zipfile; false
// when python3 failed.
bool writeArchive(const std::string& path, const std::vector<Member>& members);

// A package archive: "PACKAGE" holding `description`, then `members`.
bool writePackage(const std::string& path, const std::string& description, const std::vector<Member>& members = {});

// The description of the package tests' full example: every top-level key,
// two modes, a "files" and a "folders" entry.
std::string fullDescription();

// The members the full example's description names.
std::vector<Member> fullMembers();

} // namespace PackageTest

#endif
