#pragma once

class CatalogueHandle;

namespace ui {
class TreeView;
}

// Fills the tree from the current database in one pass in record order: one
// item per category run and, under it, one per record with a name. Every item
// carries its record number (a category item that of its run's first record);
// every category item ends up expanded. Leaves the store on the last record.
void buildCategoryTree(CatalogueHandle& store, ui::TreeView& tree);
