#pragma once

#include <array>
#include <string>

// The program-wide state: one instance, created at start and handed by reference
// to every handler that needs it. Texts are GBK byte strings.
struct ProgramState
{
    // -1 until an edit operation has been chosen.
    int editMode = -1;
    int savedSelection = 0;
    int selectedRecord = 0;
    // One field of two entries at a time, for each of the six entry fields,
    // while saving and moving entries.
    std::array<std::array<std::string, 2>, 6> recipeSwapFields{};
    std::string promotedName;
    std::string newEntryName;
    std::string oldCategory;
    std::string newCategory;
};
