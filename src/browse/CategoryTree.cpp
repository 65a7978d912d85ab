#include "CategoryTree.h"

#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "TreeView.h"

#include <utility>

namespace {

enum Picture { SelectedCategory = 0, Category = 1, Name = 2, SelectedName = 3 };

// Texts stay the stored GBK bytes until they are painted (the tree decodes them).
int addCategory(ui::TreeView& tree, std::string_view category, int record)
{
    return tree.addStoredItem(-1, category, Category, SelectedCategory, record);
}

void addName(ui::TreeView& tree, int category, std::string_view name, int record)
{
    if (!name.empty())
        tree.addStoredItem(category, name, Name, SelectedName, record);
}

} // namespace

void buildCategoryTree(CatalogueHandle& store, ui::TreeView& tree)
{
    const ui::TreeView::Build build(tree);
    tree.removeAll();
    store.first();
    const int count = store.recordCount();
    if (count == 0)
        return;

    // Mostly one item per record: a name each, and the odd category.
    tree.reserve(count + count / 16 + 16, static_cast<std::size_t>(count) * 12);

    // One pass over categories and names, in record order.
    std::string lastCategory;
    int currentCategory = -1;
    // Fields 1 .. nameField hold the category and the name.
    store.scanFields(catalogues::nameField, [&](int record, const std::string_view* fields) {
        // Runs are compared byte for byte with the previous run only: a category
        // that comes back after another starts an item of its own.
        const std::string_view category = fields[catalogues::categoryField - 1];
        if (currentCategory == -1 || category != lastCategory) {
            lastCategory = category;
            const int added = addCategory(tree, lastCategory, record);
            if (currentCategory != -1)
                tree.expand(currentCategory);
            currentCategory = added;
        }
        addName(tree, currentCategory, fields[catalogues::nameField - 1], record);
        return true;
    });
    if (currentCategory != -1)
        tree.expand(currentCategory);
    // The walk over the records ends on the last one.
    store.goTo(count);
}

void putBackCategoryTree(CatalogueHandle& store, ui::TreeView& tree,
                         std::shared_ptr<ui::TreeView::Items> items)
{
    tree.putItems(std::move(items));
    store.first();
    if (store.recordCount() > 0)
        store.goTo(store.recordCount());
}
