#ifndef STANDIN_OBJECTCENSUS_H
#define STANDIN_OBJECTCENSUS_H

#include <map>
#include <string>

// What a test observes of the stand-in's objects.
namespace StandIn {

// The objects alive now, counted by class name (constants left out).
std::map<std::string, int> liveObjects();

// The autorelease pools open now, on all threads.
int openPools();

} // namespace StandIn

#endif
