#include "CategoryTree.h"

#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "TreeView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

enum Picture { SelectedCategory = 0, Category = 1, Name = 2, SelectedName = 3 };

using FieldScan =
    std::function<bool(int fields, const std::function<bool(int, const std::string_view*)>&)>;

// The items of `count` records (not none), walked by `scan`; when the walk
// fails, those made before. Texts the walk gives from `texts` stay there.
std::shared_ptr<ui::TreeView::Items> categoryItems(int count, const FieldScan& scan,
                                                   std::shared_ptr<const std::string> texts)
{
    // Mostly one item per record: a name each, and the odd category. Texts
    // stay the stored GBK bytes until they are painted (the tree decodes them).
    ui::TreeView::TwoLevels items(count + count / 16 + 16,
                                  texts ? 0 : static_cast<std::size_t>(count) * 12);
    items.share(std::move(texts));
    std::string_view lastCategory;
    bool first = true;
    // One pass over categories and names, in record order.
    scan(catalogues::nameField, [&](int record, const std::string_view* fields) {
        // Runs are compared byte for byte with the previous run only: a category
        // that comes back after another starts an item of its own.
        const std::string_view category = fields[catalogues::categoryField - 1];
        // A kept run shares its bytes, so mostly the places tell.
        const bool sameBytes =
            category.data() == lastCategory.data() && category.size() == lastCategory.size();
        if (first || (!sameBytes && category != lastCategory)) {
            first = false;
            lastCategory = category;
            items.addTop(category, Category, SelectedCategory, record);
        }
        const std::string_view name = fields[catalogues::nameField - 1];
        if (!name.empty())
            items.addChild(name, Name, SelectedName, record);
        return true;
    });
    // Every category is open, nothing selected.
    return items.take();
}

} // namespace

void buildCategoryTree(CatalogueHandle& store, ui::TreeView& tree)
{
    store.first();
    const int count = store.recordCount();
    if (count == 0) {
        tree.removeAll();
        return;
    }
    tree.putItems(categoryItems(
        count, [&store](int fields, const auto& visit) { return store.scanFields(fields, visit); },
        store.sharedTexts()));
    // The walk over the records ends on the last one.
    store.goTo(count);
}

std::shared_ptr<ui::TreeView::Items> readCategoryTree(const CatalogueHandle::Opening& opening)
{
    const int count = CatalogueHandle::countRead(opening);
    if (count == 0)
        return {};
    bool complete = false;
    auto items = categoryItems(
        count,
        [&](int fields, const auto& visit) {
            return complete = CatalogueHandle::scanRead(opening, fields, visit);
        },
        CatalogueHandle::sharedTextsRead(opening));
    return complete ? items : nullptr;
}

void putBackCategoryTree(CatalogueHandle& store, ui::TreeView& tree,
                         std::shared_ptr<ui::TreeView::Items> items)
{
    tree.putItems(std::move(items));
    store.first();
    if (store.recordCount() > 0)
        store.goTo(store.recordCount());
}
