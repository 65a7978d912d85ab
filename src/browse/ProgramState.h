#pragma once

#include "History.h"
#include "KeptCatalogues.h"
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
    // -1 until an edit operation has been chosen; then the edit-toolbar
    // button clicked last.
    int editMode = -1;
    // An edit session is open: 添加, 编辑, 前插 or 后插 was clicked and the
    // recipe panel's boxes take typing until 保存 succeeds, 取消 is clicked,
    // the selection changes or another catalogue is shown. Outside one the
    // boxes are read-only and 保存 and 取消 can't be clicked.
    bool editSession = false;
    // Within a session: the recipe panel's name box (编辑框7) and category
    // box (编辑框8) are greyed out.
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
    // What was read of the catalogues shown before, for going back to them.
    KeptCatalogues keptCatalogues;
    // The entries the main window showed, for 后退 and 前进; as long as the
    // program runs.
    History history;
    std::string promotedName;
    std::string newEntryName;
    std::string oldCategory;
    std::string newCategory;
};
