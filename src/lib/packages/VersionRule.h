#ifndef XQ_VERSIONRULE_H
#define XQ_VERSIONRULE_H

#include <QString>

namespace Xq {

// Whether a package that needs at least host version `required` ("major",
// "major.minor" or "major.minor.patch"; empty for any) works with the host
// version major.minor.patch. Parts that are not numbers count as 0.
bool versionCompatible(QString required, int major, int minor, int patch);

} // namespace Xq

#endif
