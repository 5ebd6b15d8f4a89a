// qzrun [--compile-modules | --compile-docs] FILE | qzrun [...] -e TEXT:
// compiles and runs a script with a fresh language context and prints a
// result that is not void. --compile-modules writes each source module the
// script loads as a compiled archive beside its source (and loads that
// archive next time); --compile-docs also writes its documentation file.
// Exit status 0 on success, 1 for an exception the script did not catch, 2
// for a syntax error, 3 for any other error.

#include "compiler/QzLangContext.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/GenericMachine.h"
#include "modules/Module.h"
#include "types/VoidType.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

namespace {

enum Status
{
    Success = 0,
    Uncaught = 1,
    SyntaxError = 2,
    OtherError = 3,
};

int usage()
{
    std::cerr << "ERROR: usage: qzrun [--compile-modules | --compile-docs] FILE | qzrun [...] -e TEXT" << std::endl;
    return OtherError;
}

int run(Qz::QzLangContext& context, int argc, char** argv)
{
    const bool documentation = argc >= 2 && std::strcmp(argv[1], "--compile-docs") == 0;
    if (documentation || (argc >= 2 && std::strcmp(argv[1], "--compile-modules") == 0))
    {
        Qz::Module::setCompileOnDemand(true, documentation);
        --argc;
        ++argv;
    }
    Qz::TypedValue result;
    if (argc == 3 && std::strcmp(argv[1], "-e") == 0)
        result = context.evalText(argv[2], "-e", nullptr, {});
    else if (argc == 2 && argv[1][0] != '-')
        result = context.evalFile(argv[1], nullptr, {});
    else
        return usage();
    if (result.type && result.type != context.voidType)
    {
        result.type->outputValue(std::cout, result.value, true);
        std::cout << std::endl;
    }
    return Success;
}

} // namespace

int main(int argc, char** argv)
{
    const Qz::GenericMachine machine;
    auto* context = new Qz::QzLangContext("qzrun", "qzrun");
    int status;
    try
    {
        status = run(*context, argc, argv);
    }
    catch (const Qz::TypedValue& thrown)
    {
        std::cerr << "uncaught: ";
        if (thrown.type)
            thrown.type->outputValue(std::cerr, thrown.value, true);
        else
            std::cerr << "unknown exception";
        std::cerr << std::endl;
        status = Uncaught;
    }
    catch (const Qz::ParseSyntaxException&)
    {
        status = SyntaxError;
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR: " << e.what() << std::endl;
        status = OtherError;
    }
    delete context;
    return status;
}
