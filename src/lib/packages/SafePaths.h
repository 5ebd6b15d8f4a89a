#ifndef XQ_SAFEPATHS_H
#define XQ_SAFEPATHS_H

#include <QString>

#include <string>

namespace Xq {

// Whether a relative path from an archive or its description stays where it
// is put: not absolute, no ".." component and no NUL character.
bool isContainedRelativePath(const QString& path);

// Whether `path` lies inside the folder `root` (lexically, after "." and
// ".." are resolved), and is not the folder itself.
bool liesInside(const QString& path, const QString& root);

// Whether a text can be a field of a mode file or a line of an installation
// file, which have no quoting: no ",", no line break.
bool fitsUnquotedField(const QString& text);

// A name from an archive as one printable line: control characters become '?'.
std::string printableName(const QString& name);

} // namespace Xq

#endif
