#ifndef FOUNDATION_NSTASK_H
#define FOUNDATION_NSTASK_H

#include <Foundation/NSArray.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>

#include <sys/types.h>
#include <vector>

// One end of a pipe.
class NSFileHandle : public NSObject
{
  public:
    // Autoreleased: every byte until the writers close the pipe.
    NSData* readDataToEndOfFile();

    const char* className() const override { return "NSFileHandle"; }

  private:
    friend class NSPipe;
    friend class NSTask;
    NSFileHandle() = default;
    ~NSFileHandle() override;
    void drain();

    int m_descriptor = -1;
    std::vector<uint8_t> m_read; // bytes taken from the pipe before they were asked for
};

// A pipe whose write end a task's output can be.
class NSPipe : public NSObject
{
  public:
    // Autoreleased; raises NSException when the system has no pipe to give.
    static NSPipe* pipe();

    NSFileHandle* fileHandleForReading() const { return m_reading; }

    const char* className() const override { return "NSPipe"; }

  private:
    friend class NSTask;
    NSPipe() = default;
    ~NSPipe() override;

    NSFileHandle* m_reading = nullptr;
    int m_writeDescriptor = -1;
};

// A program run from its path and an argument vector, never through a shell.
// With the stand-in's folder set, an absolute program path is looked up under
// that folder (StandIn/Scripting.h).
class NSTask : public NSObject
{
  public:
    static NSTask* alloc() { return new NSTask(); }
    NSTask* init() { return this; }

    void setLaunchPath(const NSString* path);
    // Strings, each one argument as it is.
    void setArguments(const NSArray* arguments);
    void setStandardOutput(NSPipe* pipe);

    // Raises NSException (NSInvalidArgumentException) when the program cannot be started.
    void launch();
    // Reads the task's piped output meanwhile, so a full pipe cannot stall it.
    void waitUntilExit();
    int terminationStatus() const { return m_status; }

    const char* className() const override { return "NSTask"; }

  protected:
    NSTask() = default;
    ~NSTask() override;

  private:
    std::string m_path;
    std::vector<std::string> m_arguments;
    NSPipe* m_output = nullptr;
    pid_t m_pid = -1;
    int m_status = -1;
};

#endif
