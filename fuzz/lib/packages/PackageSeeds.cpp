// Seeds of fuzz_package_description: the package tests' archives (option
// byte 0) and their descriptions alone (option byte 1).
#include <PackageArchives.h>
#include <SeedFolder.h>

#include <stdexcept>

namespace ZolFuzz {

void writePackageSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_package_description", 1);
    const std::string full = seeds.scratch() + "/full-1.0.xqpkg";
    if (!PackageTest::writePackage(full, PackageTest::fullDescription(), PackageTest::fullMembers()))
        throw std::runtime_error("cannot make " + full);
    seeds.addFile("full-archive", full, {0});
    seeds.add("full-description", PackageTest::fullDescription(), {1});
    seeds.add("value-rules", "package: Plain\nimageio: a.so  b.so\nhidden: True\nmodes:\n  - first\n  - file: x.qz\n",
              {1});
    seeds.add("broken", "package: A\nxq: 9\nversion: [unclosed\n", {1});
}

} // namespace ZolFuzz
