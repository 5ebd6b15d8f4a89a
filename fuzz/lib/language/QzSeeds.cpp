#include "ArchiveSample.h"
#include "ArchiveTextSample.h"
#include "SeedFolder.h"
#include "ScriptTexts.h"

#include "exec/GenericMachine.h"

#include <string>

namespace ZolFuzz {

void writeQzSeeds(const std::string& root)
{
    SeedFolder folder(root, "fuzz_qz_parse", 0);
    int n = 0;
    for (const std::string& text : QzTest::grammarTexts()) folder.add("text" + std::to_string(n++), text);

    // A flags byte, then pattern, text and replacement apart by NUL bytes.
    SeedFolder regexes(root, "fuzz_qz_regex", 0);
    auto seed = [](char flags, const std::string& pattern, const std::string& text, const std::string& replacement) {
        return std::string(1, flags) + pattern + '\0' + text + '\0' + replacement;
    };
    const std::string cases[] = {seed(1, "(a)(b)", "xaby", "[\\2\\1\\&]"), seed(1, "x*", "abc", "-"),
                                 seed(17, "a.c", "a.c abc", "\\"),          seed(0, "a\\{2\\}", "baab", "\\0"),
                                 seed(5, "(x)", "x", "y"),                    seed(3, "^A", "aaa", "b\\")};
    n = 0;
    for (const std::string& c : cases) regexes.add("regex" + std::to_string(n++), c);

    // The archives of the tests' sample modules, whole and cut after the header.
    const Qz::GenericMachine machine;
    auto* context = new Qz::QzLangContext("seeds", "seeds");
    auto* process = new Qz::Process(context);
    QzTest::buildSampleModule(context, process, "/seed/m.qz");
    const std::string archive = QzTest::writeSampleArchive(context, process, "/seed/m.qz");
    QzTest::compileTextSample(context, process, "/seed/shapes.qz");
    const std::string methods = QzTest::writeSampleArchive(context, process, "/seed/shapes.qz");
    delete process;
    delete context;
    // And the archive of the objects sample: class and union objects, a regex.
    context = new Qz::QzLangContext("seeds", "seeds");
    process = new Qz::Process(context);
    QzTest::buildObjectsModule(context, process, "/seed/objects.qz");
    const std::string objects = QzTest::writeSampleArchive(context, process, "/seed/objects.qz");
    delete process;
    delete context;
    SeedFolder archives(root, "fuzz_qz_archive", 0);
    archives.add("sample", archive);
    archives.add("header", archive.substr(0, 16));
    archives.add("methods", methods);
    archives.add("objects", objects);
}

} // namespace ZolFuzz
