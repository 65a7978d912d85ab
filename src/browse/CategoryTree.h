#pragma once

#include "TreeView.h"

#include <memory>

class CatalogueHandle;

// Fills the tree from the current database in one pass in record order: one
// item per category run and, under it, one per record with a name. Every item
// carries its record number (a category item that of its run's first record);
// every category item ends up expanded. Leaves the store on the last record.
void buildCategoryTree(CatalogueHandle& store, ui::TreeView& tree);

// Puts back the items buildCategoryTree built from the current database, when
// it was shown before and has not changed since, and leaves the store where
// buildCategoryTree leaves it.
void putBackCategoryTree(CatalogueHandle& store, ui::TreeView& tree,
                         std::shared_ptr<ui::TreeView::Items> items);
