// The terminal dialogue of the package manager: questions answered on
// standard input, and the question and report hooks' texts.
#include "StandardInput.h"

#include <Xq/PackageManager.h>
#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <functional>

using PackageTest::answerOnStandardInput;
using ZolTest::CapturedOutput;

TEST(PackageQuestions, AsksUntilLowerCaseYOrN)
{
    Xq::PackageManager manager;
    answerOnStandardInput("Y\nx\nn\ny\n");
    CapturedOutput out;
    EXPECT_FALSE(manager.yesOrNo("Title", "Message", "detail 1\n", "Proceed?"));
    EXPECT_EQ(out.text(), "Title\nMessage\ndetail 1\n\nProceed? (y or n): \nProceed? (y or n): \nProceed? (y or n): ");
}

TEST(PackageQuestions, ClosedInputAnswersNo)
{
    Xq::PackageManager manager;
    answerOnStandardInput("  \n\t");
    CapturedOutput out;
    EXPECT_FALSE(manager.yesOrNo("T", "M", "", "Q?"));
    EXPECT_FALSE(manager.yesOrNo("T", "M", "", "Q?"));
    EXPECT_EQ(out.text(), "T\nM\n\nQ? (y or n): T\nM\n\nQ? (y or n): ");
}

TEST(PackageQuestions, YesAfterWhiteSpace)
{
    Xq::PackageManager manager;
    answerOnStandardInput("\n  y");
    CapturedOutput out;
    EXPECT_TRUE(manager.yesOrNo("T", "M", "", "Q?"));
}

TEST(PackageQuestions, ForceAnswersYesOnce)
{
    Xq::PackageManager manager;
    manager.m_force = true;
    answerOnStandardInput("n\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.yesOrNo("T", "M", "d\n", "Q?"));
    EXPECT_EQ(out.text(), "T\nM\nd\n\nQ? (y or n): y\n");
}

TEST(PackageQuestions, QuestionHookTexts)
{
    using Hook = std::function<bool(Xq::PackageManager&, const QString&)>;
    const struct
    {
        Hook hook;
        const char* title;
        const char* message;
        const char* question;
    } cases[] = {
        {&Xq::PackageManager::fixLoadability, "Unloadable Package Dependencies",
         "Can't make package loadable because some of its dependencies are not loadable.",
         "Load other packages first?"},
        {&Xq::PackageManager::fixUnloadability, "Loadable Package Dependencies",
         "Can't make package unloadable because some loaded packages depend on it.", "Unload other packages too?"},
        {&Xq::PackageManager::installDependantPackages, "Some Packages Depend on This One",
         "Can't install package because some other packages dependend on this one.", "Try and install others first?"},
        {&Xq::PackageManager::overwriteExistingFiles, "Existing Package Files",
         "Package files conflict with existing files.", "Overwrite existing files?"},
        {&Xq::PackageManager::uninstallDependantPackages, "Some Packages Depend on This One",
         "Can't uninstall package because some other packages dependend on this one.",
         "Try and uninstall them first?"},
        {&Xq::PackageManager::uninstallForRemoval, "Package is installed",
         "In order to remove the package it must be uninstalled", "Uninstall?"},
    };
    Xq::PackageManager manager;
    manager.m_force = true;
    for (const auto& c : cases)
    {
        CapturedOutput out;
        EXPECT_TRUE(c.hook(manager, "a\n"));
        EXPECT_EQ(out.text(), std::string(c.title) + "\n" + c.message + "\na\n\n" + c.question + " (y or n): y\n");
    }
}

TEST(PackageQuestions, ReportHookLines)
{
    using Hook = std::function<void(Xq::PackageManager&, const QString&)>;
    const struct
    {
        Hook hook;
        CapturedOutput::Stream stream;
        const char* expected;
    } cases[] = {
        {&Xq::PackageManager::errorMissingPackageDependancies, CapturedOutput::StandardError,
         "ERROR: Some package dependancies are missing\nd\n\n"},
        {&Xq::PackageManager::informCannotRemoveSomeFiles, CapturedOutput::StandardOutput,
         "INFO: Some Files Cannot Be Removed\nd\n\n"},
        {&Xq::PackageManager::errorModeFileWriteFailed, CapturedOutput::StandardError,
         "ERROR: File write failed: d\n\n"},
        {&Xq::PackageManager::informPackageFailedToCopy, CapturedOutput::StandardOutput,
         "INFO: package failed to copy: d\n\n"},
    };
    Xq::PackageManager manager;
    for (const auto& c : cases)
    {
        CapturedOutput out(c.stream);
        c.hook(manager, "d\n");
        EXPECT_EQ(out.text(), c.expected);
    }
}

TEST(PackageQuestions, OverridingAHookReplacesTheDialogue)
{
    struct Agreeable : Xq::PackageManager
    {
        bool overwriteExistingFiles(const QString&) override { return true; }
    } manager;
    CapturedOutput out;
    Xq::PackageManager& base = manager;
    EXPECT_TRUE(base.overwriteExistingFiles("x"));
    EXPECT_EQ(out.text(), "");
}
