#ifndef ZOLPLUGIN_EXPORT_H
#define ZOLPLUGIN_EXPORT_H

// Plug-ins are built with hidden symbols; these mark the few the host reaches.

// A symbol the host reaches by its C++ name (a global it sets, a call it makes).
#define ZOL_PLUGIN_EXPORT __attribute__((visibility("default")))

// An entry point the host's loader looks up by its plain name: `create` and `destroy`.
#define ZOL_PLUGIN_ENTRY extern "C" ZOL_PLUGIN_EXPORT

#endif
