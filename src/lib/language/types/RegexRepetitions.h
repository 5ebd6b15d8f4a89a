#ifndef QZ_TYPES_REGEXREPETITIONS_H
#define QZ_TYPES_REGEXREPETITIONS_H

namespace Qz {

// True when a repetition operator follows another one directly, as in a+++,
// a*? or a{2}+ (in the basic syntax a** or a\{2\}*). POSIX leaves such
// patterns undefined and the C library's compiler doubles its work for each
// operator, so a short pattern can take gigabytes: they are refused instead.
bool stacksRepetitions(const char* pattern, bool extended);

} // namespace Qz

#endif
