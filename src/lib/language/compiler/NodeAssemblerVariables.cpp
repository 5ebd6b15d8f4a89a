// Provisional: variables are compiled by the variables' own code, which
// replaces this file.
#include "compiler/NodeAssembler.h"

namespace Qz {

Node* NodeAssembler::referenceVariable(const Variable*)
{
    reportError("variables are not compiled yet");
    return nullptr;
}

} // namespace Qz
