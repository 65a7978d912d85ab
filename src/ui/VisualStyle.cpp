/*
 * Keeps the number pairs passed to classXP() in one process-wide list, read as a copy and emptied
 * on request.
 */
#include "VisualStyle.h"

namespace {

std::vector<std::pair<int, int>>& calls()
{
    static std::vector<std::pair<int, int>> recorded;
    return recorded;
}

} // namespace

void classXP(int a, int b)
{
    calls().emplace_back(a, b);
}

std::vector<std::pair<int, int>> classXPCalls()
{
    return calls();
}

void clearClassXPCalls()
{
    calls().clear();
}
