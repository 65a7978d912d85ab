#include "BenchCatalogues.h"

#include "Catalogues.h"
#include "RecordStore.h"
#include "Text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace bench {

namespace {

std::filesystem::path workingDirectory()
{
    // Kept alive until the clean-up at exit has run.
    static const auto* dir = [] {
        char pattern[] = "/tmp/vandrel-bench-XXXXXX";
        auto* made = new std::filesystem::path(mkdtemp(pattern));
        std::atexit([] { std::filesystem::remove_all(workingDirectory()); });
        return made;
    }();
    return *dir;
}

std::vector<std::string> entry(int i, int perCategory)
{
    const std::string n = std::to_string(i);
    return {text::utf8ToGbk("分类第" + std::to_string((i - 1) / perCategory + 1) + "类"),
            text::utf8ToGbk("食疗" + n),
            text::utf8ToGbk("山药三十克，小米五十克，红枣五枚，枸杞十克，清水适量。"),
            text::utf8ToGbk("将原料洗净，小米与山药同煮至粥稠，加入红枣枸杞再煮十分钟即可。"),
            text::utf8ToGbk("每日早晚温热食用，连服一周。"),
            text::utf8ToGbk("传统认为有健脾和胃的作用，适合作为日常饮食调养。编号" + n)};
}

} // namespace

std::string catalogue(int entries)
{
    static std::set<int> made;
    std::filesystem::current_path(workingDirectory());
    const std::string alias = "gen" + std::to_string(entries);
    if (made.insert(entries).second) {
        std::filesystem::remove(alias + ".edb");
        RecordStore store;
        store.create(alias, catalogues::personalSchema());
        store.open(alias);
        RecordStore::WriteScope scope(store);
        // About a hundred categories whatever the size.
        const int perCategory = std::max(1, entries / 100);
        for (int i = 1; i <= entries; ++i)
            store.append(entry(i, perCategory));
        scope.commit();
    }
    return alias;
}

std::string freshCopy(int entries, const std::string& alias)
{
    const std::string source = catalogue(entries);
    std::filesystem::remove(alias + ".edb-journal");
    std::filesystem::copy_file(source + ".edb", alias + ".edb",
                               std::filesystem::copy_options::overwrite_existing);
    return alias;
}

} // namespace bench
