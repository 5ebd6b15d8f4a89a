#ifndef XQ_REGISTRATIONTOOL_H
#define XQ_REGISTRATIONTOOL_H

#include <QString>

namespace Xq {

// Runs the host's image-format registration tool on the folder of a newly
// installed image plug-in: the program itself with the folder as its one
// argument, no shell between, and waits for it. Its exit status is not
// used; a program that cannot be started is reported and passed over.
void registerImageFormats(const QString& directory);

} // namespace Xq

#endif
