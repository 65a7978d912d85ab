#include "CategoryTree.h"

#include "RecordStore.h"
#include "Text.h"
#include "TreeView.h"

namespace {

enum Picture { SelectedCategory = 0, Category = 1, Name = 2, SelectedName = 3 };

int addCategory(ui::TreeView& tree, std::string_view category, int record)
{
    return tree.addItem(-1, text::toQString(category), Category, SelectedCategory, record);
}

void addName(ui::TreeView& tree, int category, std::string_view name, int record)
{
    if (!name.empty())
        tree.addItem(category, text::toQString(name), Name, SelectedName, record);
}

} // namespace

void buildCategoryTree(RecordStore& store, ui::TreeView& tree)
{
    tree.removeAll();
    store.first();
    const int count = store.recordCount();
    if (count == 0)
        return;

    std::string lastCategory(store.readField(1));
    int currentCategory = addCategory(tree, lastCategory, 1);
    addName(tree, currentCategory, store.readField(2), 1);
    for (int i = 1; i < count; ++i) {
        store.skip(1);
        // Runs are compared byte for byte with the previous run only: a category
        // that comes back after another starts an item of its own.
        if (store.readField(1) != lastCategory) {
            lastCategory = store.readField(1);
            const int added = addCategory(tree, lastCategory, i + 1);
            tree.expand(currentCategory);
            currentCategory = added;
        }
        addName(tree, currentCategory, store.readField(2), i + 1);
    }
    tree.expand(currentCategory);
}
