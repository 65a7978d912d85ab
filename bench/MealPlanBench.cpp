#include "BenchCatalogues.h"
#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "HandleRegistry.h"
#include "MealPlan.h"
#include "MealPlanWindow.h"
#include "Text.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

constexpr int catalogueSize = 10000;

// An incompatibility table of pairs of the foods the varied catalogue names,
// as many as the sample table holds.
void makePairs()
{
    const std::string table(catalogues::incompatibilityAlias);
    if (std::filesystem::exists(CatalogueHandle::fileOf(table)))
        return;
    const char* const pairs[][2] = {
        {"鸡蛋", "豆浆"}, {"菠菜", "豆腐"},   {"羊肉", "西瓜"},   {"牛肉", "栗子"},
        {"蜂蜜", "葱白"}, {"鸡蛋", "糖精"},   {"红糖", "皮蛋"},   {"韭菜", "牛肉"},
        {"黄瓜", "花生"}, {"螃蟹", "柿子"},   {"香蕉", "芋头"},   {"牛奶", "果汁"},
        {"猪肉", "菱角"}, {"鲤鱼", "甘草"},   {"兔肉", "芹菜"},   {"萝卜", "木耳"},
        {"海带", "猪血"}, {"豆腐", "蜂蜜"},   {"南瓜", "羊肉"},   {"白萝卜", "胡萝卜"},
        {"黄瓜", "芹菜"}, {"虾仁", "南瓜"},   {"山楂", "胡萝卜"}, {"鸭肉", "鳖"},
        {"核桃", "白酒"}, {"雪梨", "开水"},   {"荔枝", "黄瓜"},   {"桂圆", "酒"},
        {"银耳", "菠菜"}, {"黑豆", "蓖麻子"}, {"绿豆", "狗肉"},   {"芝麻", "鸡肉"},
        {"鲫鱼", "冬瓜"}, {"猪肝", "豆芽"},   {"排骨", "甘草"},   {"乌鸡", "芥末"},
    };
    CatalogueHandle store;
    store.create(table, catalogues::incompatibilitySchema());
    store.open(table);
    CatalogueHandle::WriteScope scope(store);
    for (const auto& [first, second] : pairs)
        store.append({text::utf8ToGbk(first), text::utf8ToGbk(second), text::utf8ToGbk("相克")});
    scope.commit();
}

// Twenty entries spread over the catalogue, kept in memory only.
void planTwenty(mealplan::MealPlan& plan, const std::string& alias)
{
    plan.load({}, false);
    CatalogueHandle store;
    store.open(alias);
    for (int i = 0; i < 20; ++i) {
        store.goTo(1 + i * (catalogueSize / 20));
        plan.add({alias, std::string(store.readField(catalogues::categoryField)),
                  std::string(store.readField(catalogues::nameField))});
    }
}

// The window's lists read and shown again after the list changed, as after
// 移除 or 加入今日菜单 with the window open: twenty entries and nineteen in
// turn.
void mealPlanLists(benchmark::State& state)
{
    const std::string alias = bench::variedCatalogue(catalogueSize);
    makePairs();
    mealplan::MealPlan plan;
    planTwenty(plan, alias);
    const mealplan::Entry last = plan.entries().back();
    HandleRegistry handles;
    MealPlanWindow window(plan, handles, nullptr);
    window.show();
    window.onCreated();
    QApplication::processEvents();
    bool full = true;
    for (auto _ : state) {
        if (full)
            plan.remove(int(plan.entries().size()) - 1);
        else
            plan.add(last);
        full = !full;
        window.refresh();
    }
    state.counters["foods"] = double(window.contents().totals.size());
    state.counters["warnings"] = double(window.contents().warnings.size());
}

// The window opened on twenty entries: its catalogue and the table read
// for the first time.
void mealPlanWindowOpened(benchmark::State& state)
{
    const std::string alias = bench::variedCatalogue(catalogueSize);
    makePairs();
    mealplan::MealPlan plan;
    planTwenty(plan, alias);
    HandleRegistry handles;
    for (auto _ : state) {
        MealPlanWindow window(plan, handles, nullptr);
        window.show();
        window.onCreated();
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(mealPlanLists)->Unit(benchmark::kMillisecond);
BENCHMARK(mealPlanWindowOpened)->Unit(benchmark::kMillisecond);
