#include "MovieStdinFBIO.h"

#include <ZolPlugin/Export.h>

// The library's entry points: the host's movie loader finds them by name.
ZOL_PLUGIN_ENTRY ZolMovie::MovieIO* create();
ZOL_PLUGIN_ENTRY void destroy(ZolMovie::MovieIO* object);

ZolMovie::MovieIO* create() { return new ZolMovie::MovieStdinFBIO; }

void destroy(ZolMovie::MovieIO* object) { delete object; }
