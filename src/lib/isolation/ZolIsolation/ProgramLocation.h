#ifndef ZOLISOLATION_PROGRAMLOCATION_H
#define ZOLISOLATION_PROGRAMLOCATION_H

#include <string>

namespace ZolIsolation {

// The folder of the loaded object (plug-in, library or program) that holds
// `address`.
std::string objectFolder(const void* address);

// Where the worker program `name` is for code loaded from `folder`: worker
// programs are installed beside the plug-ins that start them, so in `folder`
// itself, or else in the plug-in folder ("plugins") beside it, where programs
// that link the same code (tests) find it. The first when neither exists.
std::string programBeside(const std::string& folder, const std::string& name);

} // namespace ZolIsolation

#endif
