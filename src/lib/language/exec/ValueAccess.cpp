#include "exec/ValueAccess.h"

namespace Qz::ValueAccess {

// Out of line, so the field access stays a few loads.
void throwNilObject(Thread& thread) { throw NilArgumentException(thread, nullptr); }

} // namespace Qz::ValueAccess
