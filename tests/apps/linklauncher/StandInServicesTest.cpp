// The platform services the launcher relies on, in the process: tasks run
// from an argument vector with their output captured, and the log.
#include <Foundation/NSAutoreleasePool.h>
#include <Foundation/NSException.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSTask.h>
#include <StandIn/Scripting.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the program with the arguments and gives its output.
std::string outputOf(const char* program, const std::vector<std::string>& arguments)
{
    NSTask* task = NSTask::alloc()->init();
    task->setLaunchPath(NSString::stringWithUTF8String(program));
    NSMutableArray* list = NSMutableArray::array();
    for (const std::string& argument : arguments) list->addObject(NSString::stringWithUTF8String(argument.c_str()));
    task->setArguments(list);
    NSPipe* pipe = NSPipe::pipe();
    task->setStandardOutput(pipe);
    try
    {
        task->launch();
    }
    catch (...)
    {
        // launch can throw, so the task is released on this path too before the exception goes on
        // to the test.
        task->release();
        throw;
    }
    // The wait comes before the read, so output larger than a pipe holds must be drained
    // meanwhile; LargeOutputDoesNotStallTheTask checks this.
    task->waitUntilExit();
    task->release();
    const NSData* data = pipe->fileHandleForReading()->readDataToEndOfFile();
    // Passing the length keeps NUL bytes, which the output of /dev/zero consists of.
    return std::string(static_cast<const char*>(data->bytes()), data->length());
}

// Gives each test its own autorelease pool for the temporary strings, arrays and pipes it makes,
// drained when the test ends.
class StandInServices : public ::testing::Test
{
  protected:
    void SetUp() override { m_pool = NSAutoreleasePool::alloc()->init(); }
    void TearDown() override { m_pool->drain(); }

  private:
    NSAutoreleasePool* m_pool = nullptr;
};

} // namespace

TEST_F(StandInServices, TaskArgumentsReachTheProgramAsTheyAre)
{
    // printf repeats its format until the arguments run out, so each one comes back followed by a
    // bar. A shell in between would expand or split some of them.
    EXPECT_EQ(outputOf("/usr/bin/printf", {"%s|", "a b", "$(touch x)", ";", "`q`", "'\""}), "a b|$(touch x)|;|`q`|'\"|");
}

TEST_F(StandInServices, LargeOutputDoesNotStallTheTask)
{
    EXPECT_EQ(outputOf("/usr/bin/head", {"-c", "300000", "/dev/zero"}).size(), 300000u);
}

TEST_F(StandInServices, ProgramThatCannotStartRaises)
{
    try
    {
        outputOf("/nonexistent/program", {});
        FAIL() << "no exception";
    }
    catch (const NSException& e)
    {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        EXPECT_EQ(e.reason(), "launch path not accessible: /nonexistent/program (No such file or directory)");
    }
}

TEST_F(StandInServices, LogLinesAreFormattedAndCaptured)
{
    // Covers each conversion once, with "100%%" for a literal percent sign and a nil object, which
    // prints as "(null)".
    NSLog("text %@, %lu, %d, %s, 100%%, %@", NSString::stringWithUTF8String("string"), 3ul, -2, "c", nil);
    ASSERT_FALSE(StandIn::loggedLines().empty());
    EXPECT_EQ(StandIn::loggedLines().back(), "text string, 3, -2, c, 100%, (null)");
}
