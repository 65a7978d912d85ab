/*
 * Builds catalogue files of invented recipes in a temporary directory that is removed at exit.
 * catalogue and variedCatalogue each hand madeOnce an alias and a function that makes entry number
 * i; madeOnce writes the file the first time an alias is asked for and afterwards only returns the
 * alias. Texts are composed in UTF-8 and converted to GBK as the last step. The aliases are
 * relative names, so they hold only while the working directory that madeOnce sets stays current.
 */
#include "BenchCatalogues.h"

#include "Catalogues.h"
#include "CatalogueHandle.h"
#include "Text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>

namespace bench {

namespace {

std::filesystem::path workingDirectory()
{
    // Kept alive until the clean-up at exit has run.
    static const auto* dir = [] {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/vandrel-bench-XXXXXX";
        auto* made = new std::filesystem::path(mkdtemp(pattern));
        // Registered inside the initialiser, so it happens once. When the handler runs, the path
        // is already set and the call merely returns it.
        std::atexit([] { std::filesystem::remove_all(workingDirectory()); });
        return made;
    }();
    return *dir;
}

// Category numbers start at 1 and advance after perCategory entries: with 10 of them, entries 1 to
// 10 fall in category 1 and entry 11 in category 2. The fields from the third to the fifth are the
// same in every entry.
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

// The same sequence of choices every run.
class Choices
{
public:
    explicit Choices(unsigned seed) : m_state(seed) {}

    template <typename List> const auto& pick(const List& list)
    {
        return list[next() % std::size(list)];
    }
    // Both ends are included: between(5, 7) is 5 plus a remainder of 0, 1 or 2.
    unsigned between(unsigned low, unsigned high) { return low + next() % (high - low + 1); }

private:
    // A linear congruential generator that relies on unsigned arithmetic wrapping. The low eight
    // bits are dropped because in such a generator they repeat after short periods, which pick and
    // between would show through their remainders.
    unsigned next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) & 0xFFFFFF;
    }

    unsigned m_state;
};

const char* const concerns[] = {"脾胃调理", "润肺止咳", "补血养颜", "安神助眠", "清热解暑",
                                "健脑益智", "强筋健骨", "降压降脂", "养肝明目", "补肾固精",
                                "儿童饮食", "老年保健", "妇女调养", "产后恢复", "减肥瘦身",
                                "美容养颜", "感冒调理", "消化不良", "咳嗽痰多", "失眠多梦"};
const char* const kinds[] = {"粥类", "汤类", "茶饮", "菜肴", "点心"};
const char* const dishes[] = {"粥", "汤", "茶", "羹", "饮", "糕", "饼", "煲"};
const char* const foods[] = {
    "山药",   "小米",   "红枣", "枸杞", "莲子", "芡实", "薏米", "百合", "银耳",   "冰糖",
    "红糖",   "生姜",   "葱白", "鸡蛋", "猪肉", "牛肉", "羊肉", "鸡肉", "鸭肉",   "鲫鱼",
    "鲤鱼",   "虾仁",   "豆腐", "黄豆", "绿豆", "红豆", "黑豆", "花生", "核桃",   "芝麻",
    "蜂蜜",   "大米",   "糯米", "燕麦", "玉米", "南瓜", "冬瓜", "黄瓜", "苦瓜",   "丝瓜",
    "胡萝卜", "白萝卜", "菠菜", "芹菜", "韭菜", "白菜", "香菇", "木耳", "海带",   "紫菜",
    "桂圆",   "荔枝",   "苹果", "雪梨", "香蕉", "西瓜", "陈皮", "山楂", "茯苓",   "党参",
    "黄芪",   "当归",   "川贝", "杏仁", "沙参", "玉竹", "麦冬", "菊花", "金银花", "薄荷",
    "荷叶",   "决明子", "桑叶", "猪肝", "猪蹄", "排骨", "乌鸡", "鸽子", "牛奶",   "黑米"};
const char* const amounts[] = {"30克",  "50克", "10枚", "适量",    "少许", "2个",
                               "100克", "15克", "5片",  "200毫升", "20克", "半个"};
const char* const steps[] = {"洗净去皮，切成小块",     "用清水浸泡两小时",
                             "放入砂锅，加清水适量",   "大火煮沸后改用小火慢炖",
                             "煮至熟烂，加入调料即可", "加入冰糖调味，再煮五分钟",
                             "同放碗中，上笼蒸熟",     "沸水冲泡，加盖焖十分钟",
                             "捣成泥状，与面粉和匀",   "文火煎煮三十分钟，去渣取汁"};
const char* const uses[] = {"每日早晚各服一次，连服一周。", "温热食用，每日一剂。",
                            "代茶频饮，不拘时服。",         "佐餐食用，隔日一次。",
                            "空腹服用，七日为一疗程。",     "分两次温服，宜常食。"};
const char* const effects[] = {"健脾和胃", "益气养阴", "润肺止咳", "清热化痰", "补血养颜",
                               "安神助眠", "滋补肝肾", "利水消肿", "清热解毒", "生津止渴",
                               "温中散寒", "补中益气", "养心安神", "活血化瘀", "润肠通便"};

// Entries of a category stand together, as the tree shows them.
std::vector<std::string> variedEntry(int i, int perCategory)
{
    // The seed depends on i alone, so an entry comes out the same whatever was generated before
    // it. Within an entry every draw moves the state on: adding, removing or reordering one
    // changes the texts drawn after it.
    Choices choose(static_cast<unsigned>(i) * 2654435761u);
    const auto category = static_cast<std::size_t>((i - 1) / perCategory);
    // The concern changes with each category and the kind after a full round of the 20 concerns.
    // Category 23, counted from 0, takes concern 3 and kind 1. The 100 pairs are used up after
    // category 99, and category 100 has the text of category 0 again.
    const std::string concern = concerns[category % std::size(concerns)];
    const std::string kind = kinds[category / std::size(concerns) % std::size(kinds)];
    std::vector<std::string> listed;
    const unsigned items = choose.between(5, 7);
    // Foods already listed are drawn again, so an entry names each one once. The loop can end
    // because there are far more foods than the seven it may need.
    while (listed.size() < items) {
        const std::string food = choose.pick(foods);
        if (std::find(listed.begin(), listed.end(), food) == listed.end())
            listed.push_back(food);
    }
    std::string ingredients;
    for (const std::string& food : listed)
        ingredients += (ingredients.empty() ? "" : "，") + food + choose.pick(amounts);
    std::string making;
    // At most five steps meet at least five foods, so each step begins with a different food.
    for (unsigned s = 0, count = choose.between(4, 5); s < count; ++s)
        making += (s == 0 ? "" : "；") + listed[s % listed.size()] + choose.pick(steps);
    std::string use = choose.pick(uses);
    if (choose.between(0, 1) == 1)
        use += choose.pick(uses);
    std::string effect;
    for (unsigned e = 0, count = choose.between(3, 4); e < count; ++e)
        effect += (e == 0 ? "" : "，") + std::string(choose.pick(effects));
    return {text::utf8ToGbk(concern + kind),
            text::utf8ToGbk(listed[0] + listed[1] + choose.pick(dishes)),
            text::utf8ToGbk(ingredients + "。"),
            text::utf8ToGbk(making + "。"),
            text::utf8ToGbk(use),
            text::utf8ToGbk(effect + "。适用于" + concern + "。")};
}

} // namespace

namespace {

// Makes alias.edb once per run with `entries` records from `make`, about a
// hundred categories whatever the size.
std::string madeOnce(const std::string& alias, int entries,
                     std::vector<std::string> (*make)(int i, int perCategory))
{
    static std::set<std::string> made;
    // Done on every call, even for a catalogue already made, because callers open the files by
    // relative name.
    std::filesystem::current_path(workingDirectory());
    if (made.insert(alias).second) {
        std::filesystem::remove(alias + ".edb");
        CatalogueHandle store;
        store.create(alias, catalogues::personalSchema());
        store.open(alias);
        CatalogueHandle::WriteScope scope(store);
        // At least 1, since the entry makers divide by it. 1000 entries give 10 to a category; 50
        // entries give 1, and so only 50 categories.
        const int perCategory = std::max(1, entries / 100);
        for (int i = 1; i <= entries; ++i)
            store.append(make(i, perCategory));
        scope.commit();
    }
    return alias;
}

} // namespace

std::string catalogue(int entries)
{
    // The prefix keeps these apart from the varied catalogues of the same size, which share
    // madeOnce's set and directory.
    return madeOnce("gen" + std::to_string(entries), entries, entry);
}

std::string variedCatalogue(int entries)
{
    return madeOnce("varied" + std::to_string(entries), entries, variedEntry);
}

std::string freshCopy(int entries, const std::string& alias)
{
    // Comes first because it also makes the working directory current, on which the relative names
    // below depend.
    const std::string source = catalogue(entries);
    // A rollback journal left from an earlier copy could be taken by SQLite for one of the new
    // file and played back into it.
    std::filesystem::remove(alias + ".edb-journal");
    std::filesystem::copy_file(source + ".edb", alias + ".edb",
                               std::filesystem::copy_options::overwrite_existing);
    return alias;
}

} // namespace bench
