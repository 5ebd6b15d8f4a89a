/*
 * Terminal versions of the package manager's hooks. Each question hook passes fixed wording and
 * the caller's details to yesOrNo and returns its answer; the report hooks print one message and
 * return nothing. Questions and "INFO" reports go to standard output, "ERROR" reports to standard
 * error. A caller such as uninstallPackage gives up its work on a false answer, so false has to
 * mean that the user did not agree.
 */
#include "Xq/PackageManager.h"

#include "ZolQtCoreUtil/UTF8.h"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

bool PackageManager::yesOrNo(const char* title, const char* message, const QString& details, const char* question)
{
    // Printed once, ahead of the loop, so an unusable key repeats only the question and not the
    // details.
    std::cout << title << "\n" << message << "\n" << qconvert(details);
    for (;;)
    {
        // The flush is needed because std::getchar reads C's stdin, which does not flush
        // std::cout; without it the prompt could stay in the buffer while the program waits.
        std::cout << "\n" << question << " (y or n): " << std::flush;
        // An int, not a char, so that EOF stays distinct from every byte that can be read.
        int answer;
        // With m_force set no input is read and every question is agreed to, overwriting files
        // included; the echoed "y" keeps the output readable as a dialogue.
        if (m_force)
        {
            std::cout << "y" << std::endl;
            answer = 'y';
        }
        else
        {
            // Skips the line break left behind by an earlier answer. With the input "x", Enter,
            // "y", the "x" matches neither test, the question is printed again, the line break is
            // skipped and "y" returns true.
            do answer = std::getchar();
            while (answer != EOF && std::isspace(answer));
            // Nobody is left to answer: the safe answer.
            if (answer == EOF) return false;
        }
        if (answer == 'y') return true;
        if (answer == 'n') return false;
    }
}

bool PackageManager::fixLoadability(const QString& details)
{
    return yesOrNo("Unloadable Package Dependencies",
                   "Can't make package loadable because some of its dependencies are not loadable.", details,
                   "Load other packages first?");
}

bool PackageManager::fixUnloadability(const QString& details)
{
    return yesOrNo("Loadable Package Dependencies",
                   "Can't make package unloadable because some loaded packages depend on it.", details,
                   "Unload other packages too?");
}

bool PackageManager::overwriteExistingFiles(const QString& details)
{
    return yesOrNo("Existing Package Files", "Package files conflict with existing files.", details,
                   "Overwrite existing files?");
}

bool PackageManager::installDependantPackages(const QString& details)
{
    return yesOrNo("Some Packages Depend on This One",
                   "Can't install package because some other packages dependend on this one.", details,
                   "Try and install others first?");
}

void PackageManager::errorMissingPackageDependancies(const QString& details)
{
    std::cerr << "ERROR: Some package dependancies are missing\n" << qconvert(details) << std::endl;
}

bool PackageManager::uninstallDependantPackages(const QString& details)
{
    return yesOrNo("Some Packages Depend on This One",
                   "Can't uninstall package because some other packages dependend on this one.", details,
                   "Try and uninstall them first?");
}

void PackageManager::informCannotRemoveSomeFiles(const QString& details)
{
    std::cout << "INFO: Some Files Cannot Be Removed\n" << qconvert(details) << std::endl;
}

void PackageManager::errorModeFileWriteFailed(const QString& details)
{
    std::cerr << "ERROR: File write failed: " << qconvert(details) << std::endl;
}

void PackageManager::informPackageFailedToCopy(const QString& details)
{
    std::cout << "INFO: package failed to copy: " << qconvert(details) << std::endl;
}

bool PackageManager::uninstallForRemoval(const QString& details)
{
    return yesOrNo("Package is installed", "In order to remove the package it must be uninstalled", details,
                   "Uninstall?");
}

} // namespace Xq
