// The scripted boards and the scanner that finds them.
#include <ntv2/ScriptedBoards.h>

namespace NTV2Script {

namespace {

std::vector<Board> g_boards;
size_t g_scanCalls = 0;

} // namespace

void setBoards(const std::vector<Board>& boards)
{
    g_boards = boards;
    g_scanCalls = 0;
}

std::vector<Board>& boards()
{
    return g_boards;
}

Board& board(size_t index)
{
    return g_boards.at(index);
}

size_t scanCalls()
{
    return g_scanCalls;
}

void countScan()
{
    ++g_scanCalls;
}

std::vector<std::string> callsNamed(size_t index, const std::string& name)
{
    std::vector<std::string> calls;
    for (const std::string& line : board(index).log)
        if (line.compare(0, name.size() + 1, name + "(") == 0) calls.push_back(line);
    return calls;
}

} // namespace NTV2Script
