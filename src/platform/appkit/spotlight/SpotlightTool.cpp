// The stand-in's Spotlight command-line tool: answers a query of the form
// "kMDItemCFBundleIdentifier == '<identifier>'" with the paths the index
// (StandIn/Scripting.h: "spotlight-index") holds for that identifier, one a
// line. Other queries find nothing.
#include "StandIn/Scripting.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "ERROR: usage: mdfind QUERY" << std::endl;
        return 2;
    }
    const std::string query = argv[1];
    const std::string prefix = "kMDItemCFBundleIdentifier == '";
    if (query.rfind(prefix, 0) != 0 || query.size() < prefix.size() + 1 || query.back() != '\'') return 0;
    const std::string identifier = query.substr(prefix.size(), query.size() - prefix.size() - 1);
    for (const std::string& line : StandIn::readLines("spotlight-index"))
    {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos && line.compare(0, tab, identifier) == 0 && tab == identifier.size())
            std::cout << line.substr(tab + 1) << '\n';
    }
    return 0;
}
