/*
 * Turns names into categories and back, and deletes entries, working on runs of records that share
 * a category text. Each operation checks the tree selection, takes the record number from the
 * item's data, asks the user, writes inside one WriteScope and rebuilds the tree. Promotion and
 * demotion hand their writes to commitRewrite as a lambda and use moveRun for the rest of the run.
 * Searches and field reads move the shared store, so the writes depend on which record it was left
 * on.
 */
#include "Restructure.h"

#include "Catalogues.h"
#include "Dialogs.h"
#include "EditSupport.h"
#include "CatalogueHandle.h"
#include "Text.h"
#include "TreeView.h"

#include <functional>

using namespace editing;

namespace {

const QString errorTitle = QStringLiteral("错误！");
const QString noticeTitle = QStringLiteral("注意！");

// `destroys`: Yes deletes entries, so Enter answers No.
bool confirmed(Browsing& b, const QString& question, bool destroys = false)
{
    const int code = ui::Dialogs::YesNo | (destroys ? ui::Dialogs::DefaultNo : 0);
    return ui::Dialogs::message(b.window, question, code, noticeTitle) != ui::Dialogs::No;
}

// Asks for a text; false on Cancel. The text is kept as typed, GBK.
bool ask(Browsing& b, const QString& prompt, const QString& title, std::string& typed)
{
    QString text;
    // On Cancel, typed keeps what it held before.
    if (!ui::Dialogs::input(b.window, prompt, title, text))
        return false;
    typed = text::fromQString(text);
    return true;
}

// Field 1 of record r and of every following record of its run (field 1
// equal to `from`) becomes `to`; names and texts stay.
bool moveRun(CatalogueHandle& store, int r, const std::string& from, const std::string& to)
{
    // The run ends at the first record of another category, so a later run with the same text is
    // left alone.
    for (store.goTo(r); !store.isAfterLast() && store.readField(catalogues::categoryField) == from;
         store.skip(1)) {
        if (!store.modify({to}))
            return false;
    }
    return true;
}

// Runs `write` as one transaction; a failure is reported and undone.
bool commitRewrite(Browsing& b, const std::function<bool()>& write)
{
    CatalogueHandle::WriteScope scope(b.store);
    // When write returns false the commit is skipped, and the scope ends uncommitted.
    if (write() && scope.commit())
        return true;
    reportFailedWrite(b, QStringLiteral("修改记录失败！"), QStringLiteral("记录错误"));
    return false;
}

std::string fieldOf(CatalogueHandle& store, int record, int field)
{
    // The store stays on this record afterwards, and demoteCategory relies on that.
    store.goTo(record);
    return std::string(store.readField(field));
}

} // namespace

bool promoteEntry(Browsing& b)
{
    if (!selectPersonal(b))
        return true;
    const ui::TreeView& tree = *b.controls.tree;
    CatalogueHandle& store = b.store;
    ProgramState& state = b.state;
    const int s = tree.selectedIndex();
    const int parent = tree.parent(s);
    // Needs a name of the same category directly above and directly below. With a category at item
    // 0 and its names at items 1 to 3, only item 2 qualifies: above item 1 is the category itself,
    // whose parent is -1, and below item 3 no further name of it follows.
    if (s == -1 || parent == -1 || tree.parent(s - 1) != parent || tree.parent(s + 1) != parent)
        return true;
    const int r = tree.itemData(s);

    state.promotedName = fieldOf(store, r, catalogues::nameField);
    // The search has to cover the whole file: a category with this text anywhere would share it
    // with the promoted run.
    store.first();
    if (store.find(
            [&] { return store.readField(catalogues::categoryField) == state.promotedName; })) {
        refuse(b, QStringLiteral("以该食疗名称名为名的分类已存在！请先改名再上调"), errorTitle);
        return true;
    }
    if (ask(b, QStringLiteral("请输入食疗名称！"), QStringLiteral("上调一层"),
            state.newEntryName)) {
        // Trimming serves this test only; the name is stored as typed.
        if (text::trimmed(state.newEntryName).empty()) {
            refuse(b, QStringLiteral("食疗名称不能为空！"), errorTitle);
            return true;
        }
        if (!checkLength(b, catalogues::nameField, state.newEntryName))
            return true;
        state.oldCategory = fieldOf(store, tree.itemData(parent), catalogues::categoryField);
        // The entry starts the new category under its new name, and the rest
        // of its run follows it there.
        const auto promote = [&] {
            // The reads above moved the store, so it has to return to r. With records 4 (A, x), 5
            // (A, y) and 6 (A, z), promoting 5 under the new name w gives 5 (y, w) and 6 (y, z),
            // while 4 stays as it is.
            store.goTo(r);
            return store.modify({state.promotedName, state.newEntryName}) &&
                   moveRun(store, r + 1, state.oldCategory, state.promotedName);
        };
        // The answer No skips the write and goes on to the rebuild, so only a failed write returns
        // true here.
        if (confirmed(b, QStringLiteral(
                             "如果该名称上调一层，则其下所有名称均将变成该名称的名称，上调吗？")) &&
            !commitRewrite(b, promote))
            return true;
    }
    rebuildTree(b);
    return false;
}

bool demoteCategory(Browsing& b)
{
    if (!selectPersonal(b))
        return true;
    const ui::TreeView& tree = *b.controls.tree;
    CatalogueHandle& store = b.store;
    ProgramState& state = b.state;
    const int s = tree.selectedIndex();
    // Only a category item with a name item right below it can be demoted.
    if (s == -1 || tree.parent(s) != -1 || tree.parent(s + 1) != s)
        return true;
    const int r = tree.itemData(s);

    state.oldCategory = fieldOf(store, r, catalogues::categoryField);
    // The category becomes the name of its first record: it must fit there.
    if (!store.fields()[catalogues::nameField - 1].fits(state.oldCategory)) {
        refuse(b, QStringLiteral("该分类名超过10个汉字（20个字节），下调后不能作为名称！"),
               QStringLiteral("错误"));
        return true;
    }
    if (ask(b, QStringLiteral("请输入食疗分类名称！"), QStringLiteral("下调一层"),
            state.newCategory)) {
        const std::string& newCategory = state.newCategory;
        if (text::trimmed(newCategory).empty()) {
            refuse(b, QStringLiteral("分类名不能为空！"), errorTitle);
            return true;
        }
        if (!checkLength(b, catalogues::categoryField, newCategory))
            return true;
        store.first();
        if (store.find([&] { return store.readField(catalogues::categoryField) == newCategory; })) {
            // Only a neighbouring category can take the demoted one in.
            const auto textOf = [&tree](int i) { return text::fromQString(tree.text(i)); };
            // An existing category is accepted in two cases. In the first, the item above is one
            // of its names, so its run comes just before the demoted one.
            if (textOf(tree.parent(s - 1)) != newCategory) {
                if (tree.parent(s - 1) == -1 && textOf(s - 1) == newCategory) {
                    refuse(b, QStringLiteral("该食疗分类为单独分类！请先插入子项目后再下调！"),
                           errorTitle);
                    return true;
                }
                // The second case: the store stands on the first record of the typed category, and
                // the record before it has to belong to the demoted one. With runs A, B and C in
                // this order, B can go into C, but A can't, because a B record comes before C.
                store.skip(-1);
                if (store.readField(catalogues::categoryField) != state.oldCategory) {
                    refuse(b, QStringLiteral("以该分类为名的分类已存在！请重新输入分类名！"),
                           errorTitle);
                    return true;
                }
            }
        }
        // The category becomes a name in the new one, and its run moves in
        // with it. A category-only first record turns into that name; a
        // named one keeps its name, and the new name gets a record in front.
        const auto demote = [&] {
            const std::string& oldCategory = state.oldCategory;
            // This read also puts the store on r, where the branch for a record without a name
            // writes at once.
            const bool named = !fieldOf(store, r, catalogues::nameField).empty();
            // The freed record still holds the old first entry's texts, so all six fields are
            // given to clear them. Demoting 3 (B, x) and 4 (B, y) into A gives 3 (A, B), 4 (A, x)
            // and 5 (A, y).
            const bool written =
                named ? store.openGap(r) &&
                            store.modify({newCategory, oldCategory, {}, {}, {}, {}})
                      : store.modify({newCategory, oldCategory});
            // Record r + 1 is the old first entry when a gap was opened, otherwise the second
            // record of the run.
            return written && moveRun(store, r + 1, oldCategory, newCategory);
        };
        if (confirmed(b, QStringLiteral(
                             "如果该分类下调一层，则其所有名称均将变成新分类的名称，下调吗？")) &&
            !commitRewrite(b, demote))
            return true;
    }
    rebuildTree(b);
    return false;
}

bool deleteSelected(Browsing& b)
{
    if (!selectPersonal(b))
        return true;
    const ui::TreeView& tree = *b.controls.tree;
    CatalogueHandle& store = b.store;
    const int s = tree.selectedIndex();
    if (s == -1)
        return true;
    const int r = tree.itemData(s);
    const bool isCategory = tree.parent(s) == -1;
    const QString question =
        isCategory ? QStringLiteral("这是食疗分类，如果删除，其子食疗名称将全部删除，删除吗？")
                   : QStringLiteral("确实要将该食疗名称删除吗？");
    if (!confirmed(b, question, true))
        return true;

    {
        CatalogueHandle::WriteScope scope(store);
        bool ok = false;
        if (isCategory) {
            // The text is copied before anything is removed, as the test below compares records
            // with it.
            const std::string category = fieldOf(store, r, catalogues::categoryField);
            store.first();
            ok = store.remove(
                [&] { return store.readField(catalogues::categoryField) == category; });
        } else {
            store.goTo(r);
            ok = store.remove();
        }
        // pack and commit each run only when the step before them succeeded.
        if (!(ok && store.pack() && scope.commit())) {
            reportFailedWrite(b, QStringLiteral("删除记录失败！"), QStringLiteral("记录错误"));
            return true;
        }
    }
    // The items carry record numbers, so they have to be made anew from the records that are left.
    rebuildTree(b);
    return false;
}
