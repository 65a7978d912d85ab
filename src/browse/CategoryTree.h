#pragma once

#include "CatalogueHandle.h"
#include "TreeView.h"

#include <memory>

// Fills the tree from the current database in one pass in record order: one
// item per category run and, under it, one per record with a name. Every item
// carries its record number (a category item that of its run's first record);
// every category item ends up expanded. Leaves the store on the last record.
void buildCategoryTree(CatalogueHandle& store, ui::TreeView& tree);

// The items buildCategoryTree puts in, made from what CatalogueHandle::read
// gave, on the thread that read it, so that the tree of a large catalogue is
// ready when it is taken. Null when there is nothing to show or the walk over
// the records fails: buildCategoryTree then reports the damage when it is shown.
std::shared_ptr<ui::TreeView::Items> readCategoryTree(const CatalogueHandle::Opening& opening);

// Puts back the items buildCategoryTree or readCategoryTree built from the
// current database, when it was shown before and has not changed since (or
// was read on another thread), and leaves the store where buildCategoryTree
// leaves it.
void putBackCategoryTree(CatalogueHandle& store, ui::TreeView& tree,
                         std::shared_ptr<ui::TreeView::Items> items);
