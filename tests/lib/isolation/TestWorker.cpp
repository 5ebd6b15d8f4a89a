// A worker program for the isolation tests: parameters[0] picks what a job
// does, parameters[8..15] carry a byte count.
#include <ZolIsolation/ServeJobs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

void put(unsigned char* output, std::int64_t value) { std::memcpy(output, &value, sizeof(value)); }

std::int64_t openDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    std::int64_t count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1; // the folder's own
}

bool work(const ZolIsolation::Job& job)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, job.parameters + 8, sizeof(bytes));
    switch (job.parameters[0])
    {
    case 'e': // echo the input, each byte inverted
        for (size_t i = 0; i < job.inputBytes && i < job.outputBytes; ++i) job.output[i] = job.input[i] ^ 0xFF;
        return true;
    case 'p': put(job.output, getpid()); return true;
    case 'r': // the output's bytes in four parts, each reported once written
        for (std::uint64_t part = 1; part <= 4; ++part)
        {
            for (size_t i = (part - 1) * job.outputBytes / 4; i < part * job.outputBytes / 4; ++i)
                job.output[i] = static_cast<unsigned char>(part);
            job.report(part);
            usleep(20000);
        }
        return true;
    case 'd': put(job.output, openDescriptors()); return true;
    case 'a': std::abort();
    case 'h':
        for (;;) pause();
    case 'm': // take `bytes` and touch every page
    {
        std::vector<unsigned char> block(bytes);
        for (size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
        put(job.output, std::int64_t(block.size()));
        return true;
    }
    case 'f': return false;
    case 't': throw std::runtime_error("thrown");
    case 'x': std::_Exit(3);
    default: return false;
    }
}

} // namespace

int main(int argc, char** argv) { return ZolIsolation::serveJobs(argc, argv, work); }
