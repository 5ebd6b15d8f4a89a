#ifndef ZOLPLUGIN_OPTIONS_H
#define ZOLPLUGIN_OPTIONS_H

#include <boost/program_options.hpp>
#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ZolPlugin {

// Reads a plug-in's option variable (for example "IOEXR_ARGS"), splits its
// value at every blank (' ' only), and parses the words as command-line
// options into the variables `options` binds. Values reach the variables only
// when the whole string parsed, so on an error every option keeps its default.
// Errors are printed on `out`:
//   "ERROR: <VAR>: <message>" and "ERROR: <VAR> = \"<value>\"" for a standard exception,
//   "ERROR: bad <VAR> = \"<value>\"" for anything else.
// Returns true when the variable was set and parsed.
bool parseOptionsVariable(const char* variable, const boost::program_options::options_description& options,
                          std::ostream& out);

// The message of an option-parsing error, safe to ask for whatever words were
// parsed ("%" in them is shown as "%25").
std::string optionErrorText(const std::exception& error);

// A device's options: `args` first, then the environment variables that
// `optionOfVariable` names an option for (it gives "" for the others). An
// error prints "ERROR: <label>: <message>" on standard output and keeps what
// parsed before it.
boost::program_options::variables_map parseDeviceOptions(
    const boost::program_options::options_description& options, const std::vector<std::string>& args,
    const std::function<std::string(std::string)>& optionOfVariable, const char* label);

} // namespace ZolPlugin

#endif
