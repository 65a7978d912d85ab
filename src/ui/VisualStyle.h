#pragma once

#include <utility>
#include <vector>

// The visual-style switch of the platform the program came from. Linux has no
// such library, so the call applies nothing; it only keeps a record of the calls
// so that start-up and shutdown can be checked.
void classXP(int a, int b);

// Every call made so far, oldest first.
std::vector<std::pair<int, int>> classXPCalls();
void clearClassXPCalls();
