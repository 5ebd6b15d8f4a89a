/*
 * Compares versions from the major part down; the first part that differs decides, and a part left
 * out of the requirement accepts any host value.
 */
#include "VersionRule.h"

#include <QStringList>

#include <cstdint>

namespace Xq {

bool versionCompatible(QString required, int major, int minor, int patch)
{
    if (required.isEmpty()) return true;
    const QStringList parts = required.split('.');
    // Compared as 64-bit numbers, so no part wraps around.
    const auto part = [&](int i) { return int64_t(parts[i].toUInt()); };
    const int64_t requiredMajor = part(0);
    if (requiredMajor > INT32_MAX) return false;
    if (requiredMajor != major) return requiredMajor < major;
    if (parts.size() < 2) return true;
    // Numbers, not text: "1.10" against host 1.9.5 compares 10 with 9 and returns false.
    if (part(1) != minor) return part(1) < minor;
    if (parts.size() < 3) return true;
    return part(2) <= patch;
}

} // namespace Xq
