#include "SaveEntry.h"

#include "Boxes.h"
#include "EditButtons.h"
#include "EditSupport.h"
#include "OpenGap.h"
#include "RecordStore.h"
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

const QString duplicateEntry = QStringLiteral("该食疗分类及食疗名称已经存在！");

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
    for (int i = 0; i < 6; ++i) {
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

Entry readEntry(RecordStore& store, int record)
{
    store.goTo(record);
    Entry entry;
    for (int field = 1; field <= 6; ++field)
        entry.emplace_back(store.readField(field));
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
    RecordStore& store = b.store;
    store.first();
    const bool known = store.find([&] { return store.readField(1) == entry[0]; });
    if (known && entry[1].empty()) {
        refuse(b, QStringLiteral("请输入名称名!"), QStringLiteral("错误："), name);
        return false;
    }
    return true;
}

// From where validateBoxes stopped: a record with the same category and name.
bool findDuplicate(RecordStore& store, const Entry& entry)
{
    return store.find(
        [&] { return store.readField(1) == entry[0] && store.readField(2) == entry[1]; });
}

} // namespace

void saveEdit(Browsing& b)
{
    if (!selectPersonal(b))
        return;
    const int mode = b.state.editMode;
    if (mode == -1) {
        refuse(b, QStringLiteral("请先选择操作方式！"), QStringLiteral("错误！"));
        return;
    }
    const MainControls& c = b.controls;
    ui::TreeView& tree = *c.tree;
    RecordStore& store = b.store;

    // 编辑 changes the selected entry (after 取消, which leaves nothing
    // selected, the one selected last); 前插 and 后插 insert next to the item
    // selected last.
    const bool targeted = mode == Edit || mode == InsertBefore || mode == InsertAfter;
    const int targetIndex =
        mode == Edit && tree.selectedIndex() != -1 ? tree.selectedIndex() : b.state.savedSelection;
    const int target = targeted ? tree.itemData(targetIndex) : 0;
    const bool onRecord = target >= 1 && target <= store.recordCount();
    Entry stored;
    if (mode == Edit && onRecord)
        stored = readEntry(store, target);
    const Entry entry = panelEntry(c, mode == Edit && onRecord ? &stored : nullptr);

    if (!validateBoxes(b, entry))
        return;
    if (mode > InsertAfter) {
        rebuildTree(b);
        tree.setSelectedIndex(b.state.savedSelection);
        return;
    }
    if (!checkLength(b, 1, entry[0], c.boxes[categoryBox]) ||
        !checkLength(b, 2, entry[1], c.boxes[nameBox]))
        return;

    QWidget* name = c.boxes[nameBox];
    std::function<bool()> write;
    QString failure = QStringLiteral("修改记录失败！");
    QString failureTitle = QStringLiteral("记录错误");
    switch (mode) {
    case Append:
        if (findDuplicate(store, entry))
            return refuse(b, duplicateEntry, QStringLiteral("错误"), name);
        write = [&] { return store.append(entry); };
        failure = QStringLiteral("添加记录失败！");
        failureTitle = QStringLiteral("错误：");
        break;
    case Edit:
        if (findDuplicate(store, entry) && store.recordNumber() != target)
            return refuse(b, duplicateEntry, QStringLiteral("错误！"), name);
        write = [&] {
            store.goTo(target);
            return store.modify(entry);
        };
        break;
    case InsertBefore: {
        if (findDuplicate(store, entry))
            return refuse(b, duplicateEntry, QStringLiteral("错误"), name);
        const int selected = tree.selectedIndex();
        if (boxText(name) == tree.text(selected) && tree.parent(selected) == -1)
            return refuse(b, QStringLiteral("该食疗分类名存在！"), QStringLiteral("错误！"));
        write = [&] {
            if (!openGap(store, target, Gap::Before))
                return false;
            store.goTo(target);
            return store.modify(entry);
        };
        break;
    }
    case InsertAfter:
        if (findDuplicate(store, entry))
            return refuse(b, duplicateEntry, QStringLiteral("错误"), name);
        write = [&] {
            if (!openGap(store, target, Gap::After))
                return false;
            store.goTo(target + 1);
            return store.modify(entry);
        };
        break;
    }
    // An empty catalogue, or a selection left over from another catalogue,
    // gives 编辑, 前插 and 后插 no entry to work on.
    if (targeted && !onRecord)
        return refuse(b, QStringLiteral("请先在目录中选择一个条目！"), QStringLiteral("错误！"));

    {
        RecordStore::WriteScope scope(store);
        if (!write() || !scope.commit())
            return reportFailedWrite(b, failure, failureTitle);
    }
    rebuildTree(b);
    tree.setSelectedIndex(b.state.savedSelection);
}
