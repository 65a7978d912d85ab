#include "SaveEntry.h"

#include "Boxes.h"
#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "EditButtons.h"
#include "EditSession.h"
#include "EditSupport.h"
#include "EntryDisplay.h"
#include "OpenGap.h"
#include "Text.h"
#include "TreeView.h"

#include <functional>
#include <string>
#include <vector>

using namespace editing;

namespace {

using Entry = std::vector<std::string>; // fields 1 .. 6, GBK

// The recipe panel's box of each field 1 .. 6.
constexpr int recipeBoxes[] = {8, 7, 9, 10, 11, 12};
constexpr int nameBox = 7;
constexpr int categoryBox = 8;

std::string withCrLf(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            result += '\r';
        result += text[i];
    }
    return result;
}

// The six texts to store, trimmed. New entries keep the boxes' plain line
// breaks. Over an existing record (`stored`), a box that still shows the
// record's text gives back the record's own bytes, and a changed text takes
// the record's CR LF line ends where it had them, so that saving an unchanged
// entry leaves it byte for byte.
Entry panelEntry(const MainControls& c, const Entry* stored)
{
    Entry entry;
    for (int i = 0; i < catalogues::entryFieldCount; ++i) {
        const QString shown = boxText(c.boxes[recipeBoxes[i]]);
        std::string value;
        if (stored && shown == displayText((*stored)[i])) {
            value = (*stored)[i];
        } else {
            value = text::fromQString(shown);
            if (stored && (*stored)[i].find("\r\n") != std::string::npos)
                value = withCrLf(value);
        }
        entry.emplace_back(text::trimmed(value));
    }
    return entry;
}

// The category is always required; the name may stay empty only for a
// category no record has yet, which then becomes a category-only record. On
// true the store stands on the first record of the entered category.
bool validateBoxes(Browsing& b, const Entry& entry)
{
    QWidget* name = b.controls.boxes[nameBox];
    if (entry[0].empty()) {
        refuse(b, QStringLiteral("请输入分类名"), QStringLiteral("错误："), name);
        return false;
    }
    CatalogueHandle& store = b.store;
    store.first();
    const bool known =
        store.find([&] { return store.readField(catalogues::categoryField) == entry[0]; });
    if (known && entry[1].empty()) {
        refuse(b, QStringLiteral("请输入名称名!"), QStringLiteral("错误："), name);
        return false;
    }
    return true;
}

} // namespace

bool saveEdit(Browsing& b)
{
    if (!selectPersonal(b))
        return false;
    // Outside an edit session there is nothing to carry out: the boxes show
    // an entry, not what the user typed for the operation clicked last.
    const int mode = b.state.editMode;
    if (mode == -1 || !b.state.editSession) {
        refuse(b, QStringLiteral("请先选择操作方式！"), QStringLiteral("错误！"));
        return false;
    }
    const MainControls& c = b.controls;
    ui::TreeView& tree = *c.tree;
    CatalogueHandle& store = b.store;

    // 编辑 changes the selected entry (after 取消, which leaves nothing
    // selected, the one selected last); 前插 and 后插 insert next to the item
    // selected last. An empty catalogue, or a selection made in another tree
    // than the one shown, gives them nothing to work on.
    const bool targeted = mode == Edit || mode == InsertBefore || mode == InsertAfter;
    const int targetIndex =
        mode == Edit && tree.selectedIndex() != -1 ? tree.selectedIndex() : b.state.savedSelection;
    const int target = targeted ? tree.itemData(targetIndex) : 0;
    if (targeted && (!ownsSelection(b) || target < 1 || target > store.recordCount())) {
        refuse(b, QStringLiteral("请先在目录中选择一个条目！"), QStringLiteral("错误！"));
        return false;
    }
    // 编辑 on a category item whose run starts with a named entry gives the
    // category a record of its own before the run, rather than overwrite the
    // entry's name and texts.
    const bool categoryBeforeRun = mode == Edit && tree.parent(targetIndex) == -1 &&
                                   !readEntry(store, target)[1].empty();
    Entry stored;
    if (mode == Edit && !categoryBeforeRun)
        stored = readEntry(store, target);
    const Entry entry = panelEntry(c, stored.empty() ? nullptr : &stored);

    if (!validateBoxes(b, entry))
        return false;
    if (!checkLength(b, 1, entry[0], c.boxes[categoryBox]) ||
        !checkLength(b, 2, entry[1], c.boxes[nameBox]))
        return false;

    QWidget* name = c.boxes[nameBox];
    const auto refuseDuplicate = [&](const QString& title) {
        refuse(b, duplicateEntry(), title, name);
        return false;
    };
    // The entry becomes record `target` or the one after it; the records from
    // there on move one place towards the end.
    const auto insert = [&](Gap where) {
        if (!openGap(store, target, where))
            return false;
        store.goTo(where == Gap::Before ? target : target + 1);
        return store.modify(entry);
    };
    std::function<bool()> write;
    QString failure = QStringLiteral("修改记录失败！");
    QString failureTitle = QStringLiteral("记录错误");
    switch (mode) {
    case Append:
        if (findDuplicate(store, entry[0], entry[1]))
            return refuseDuplicate(QStringLiteral("错误"));
        write = [&] { return store.append(entry); };
        failure = QStringLiteral("添加记录失败！");
        failureTitle = QStringLiteral("错误：");
        break;
    case Edit:
        if (findDuplicate(store, entry[0], entry[1]) && store.recordNumber() != target)
            return refuseDuplicate(QStringLiteral("错误！"));
        write = [&] {
            if (categoryBeforeRun)
                return insert(Gap::Before);
            store.goTo(target);
            return store.modify(entry);
        };
        break;
    case InsertBefore: {
        if (findDuplicate(store, entry[0], entry[1]))
            return refuseDuplicate(QStringLiteral("错误"));
        const int selected = tree.selectedIndex();
        if (boxText(name) == tree.text(selected) && tree.parent(selected) == -1) {
            refuse(b, QStringLiteral("该食疗分类名存在！"), QStringLiteral("错误！"));
            return false;
        }
        write = [&] { return insert(Gap::Before); };
        break;
    }
    case InsertAfter:
        if (findDuplicate(store, entry[0], entry[1]))
            return refuseDuplicate(QStringLiteral("错误"));
        write = [&] { return insert(Gap::After); };
        break;
    }

    {
        CatalogueHandle::WriteScope scope(store);
        if (!write() || !scope.commit()) {
            reportFailedWrite(b, failure, failureTitle);
            return false;
        }
    }
    endEditSession(b);
    rebuildTree(b);
    selectAgain(b);
    return true;
}
