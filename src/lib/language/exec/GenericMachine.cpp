#include "exec/GenericMachine.h"

#include "exec/GarbageCollector.h"
#include "exec/MachineReps.h"

namespace Qz {

// The vector kinds take FloatRep as their element, so it comes first.
GenericMachine::GenericMachine()
{
    GarbageCollector::init();
    new VoidRep;
    new FloatRep;
    new DoubleRep;
    new IntRep;
    new Int64Rep;
    new ShortRep;
    new CharRep;
    new BoolRep;
    new PointerRep;
    new Vector4FloatRep;
    new Vector3FloatRep;
    new Vector2FloatRep;
}

GenericMachine::~GenericMachine() { MachineRep::deleteAll(); }

} // namespace Qz
