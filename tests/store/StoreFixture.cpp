/*
 * Fills catalogues through RecordStore and reads them back, so that tests start from files written
 * by the store's own code.
 */
#include "StoreFixture.h"

#include "Catalogues.h"
#include "Text.h"

namespace fixture {

bool makeCatalogue(const std::string& name, const std::vector<Record>& records)
{
    RecordStore store;
    if (!store.create(name, catalogues::personalSchema()) || !store.open(name))
        return false;
    // One scope covers all the appends: a refused record returns early, and the scope is left
    // without a commit. The empty file made by create remains.
    RecordStore::WriteScope scope(store);
    for (const Record& record : records) {
        if (!store.append(record))
            return false;
    }
    return scope.commit();
}

std::vector<Record> readAll(RecordStore& store)
{
    std::vector<Record> records;
    const int fieldCount = static_cast<int>(store.fields().size());
    // Reading moves the store's position, which ends after the last record; callers that need the
    // old place must go back to it.
    store.first();
    for (int i = 0; i < store.recordCount(); ++i, store.skip()) {
        Record record;
        for (int n = 1; n <= fieldCount; ++n)
            record.emplace_back(store.readField(n));
        records.push_back(record);
    }
    return records;
}

Record generatedEntry(int i)
{
    // Whole-number division groups the entries: 1 to 100 get category 1, and 101 gives 100 / 100 +
    // 1 = 2.
    const std::string n = std::to_string(i);
    return {text::utf8ToGbk("分类第" + std::to_string((i - 1) / 100 + 1) + "类"),
            text::utf8ToGbk("食疗" + n),
            text::utf8ToGbk("山药三十克，小米五十克，红枣五枚，清水适量。编号" + n),
            text::utf8ToGbk("将原料洗净，小米与山药同煮至粥稠，加入红枣再煮十分钟即可。"),
            text::utf8ToGbk("每日早晚温热食用，连服一周。"),
            text::utf8ToGbk("传统认为有健脾和胃的作用，适合作为日常饮食调养。")};
}

} // namespace fixture
