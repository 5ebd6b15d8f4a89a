#ifndef XQ_PACKAGEDESCRIPTION_H
#define XQ_PACKAGEDESCRIPTION_H

#include "Xq/PackageManager.h"

#include <QByteArray>

#include <string>

namespace Xq {

// Deepest nesting of collections a description may have: it needs three
// (the top mapping, a section's sequence, an entry's mapping).
constexpr int maxDescriptionDepth = 16;

// Most directives a description may have (it needs none): the YAML library
// compares each with all before it.
constexpr int maxDescriptionDirectives = 16;

enum class DescriptionRead
{
    Read,     // read, or read up to a syntax error
    Refused,  // nested too deep or too many directives: nothing was taken
    NoParser  // no YAML parser could be made
};

// Reads the YAML text of a "PACKAGE" member into `package`: top-level keys,
// then the "modes", "files" and "folders" sections, event by event. A syntax
// error ends the reading with one error line; what was read stays. A text
// that would make the YAML library's work grow faster than its length is
// refused with one error line naming the archive, and `package` is left as
// it was.
DescriptionRead readPackageDescription(const QByteArray& text, PackageManager::Package& package);

// Prints "ERROR: the PACKAGE description of <archive> <problem> and is not read".
void refuseDescription(const QString& zipFile, const std::string& problem);

} // namespace Xq

#endif
