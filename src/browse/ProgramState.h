#pragma once

#include "SearchIndex.h"

#include <array>
#include <string>

// The program-wide state: one instance, created at start and handed by reference
// to every handler that needs it. Texts are GBK byte strings.
struct ProgramState
{
    // The working folder can't be written (read-only, or the disk is full):
    // browsing and searching go on, every command that writes is refused.
    bool readOnly = false;
    // -1 until an edit operation has been chosen.
    int editMode = -1;
    // Set by an edit-toolbar click, kept until the next one: the recipe panel's
    // name box (编辑框7) and category box (编辑框8).
    bool nameBoxDisabled = false;
    bool categoryBoxDisabled = false;
    // Alias of the catalogue the main window shows; empty when its open failed.
    std::string openCatalogue;
    int savedSelection = 0;
    // Alias of the catalogue whose tree savedSelection indexes, empty once a
    // switch has built a new tree: an index into another tree says nothing
    // about the records of the one shown.
    std::string selectionCatalogue;
    int selectedRecord = 0;
    // The record whose entry the panel shows, 0 when it shows none.
    int shownRecord = 0;
    // One field of two entries at a time, for each of the six entry fields,
    // while saving and moving entries.
    std::array<std::array<std::string, 2>, 6> recipeSwapFields{};
    // The searched field of the catalogue shown, folded for 查询.
    SearchIndex searchIndex;
    std::string promotedName;
    std::string newEntryName;
    std::string oldCategory;
    std::string newCategory;
};
