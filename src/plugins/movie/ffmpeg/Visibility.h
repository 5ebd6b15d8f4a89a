#ifndef MOVIEFFMPEG_VISIBILITY_H
#define MOVIEFFMPEG_VISIBILITY_H

// The plug-in is built with hidden symbols; this marks the few the host reaches.
#define ZOL_EXPORT __attribute__((visibility("default")))

#endif
