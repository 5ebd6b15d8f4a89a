// Entry points of the RED movie plug-in. Options are read in init(), not here.
#include "R3D/MovieR3DIO.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolMovie::MovieIO* create() { return new ZolMovie::MovieR3DIO(); }

ZOL_PLUGIN_ENTRY void destroy(ZolMovie::MovieIO* object) { delete object; }
