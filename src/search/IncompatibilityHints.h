#pragma once

#include "Damage.h"
#include "FileStamp.h"

#include <string>
#include <string_view>
#include <vector>

// Which pairs of the incompatibility table (xksj) an entry's ingredients
// name, so that the entry can say which of its foods are said not to go
// together.
//
// The rule. The ingredients text (field 3 of an entry, GBK) is folded as the
// search folds (letter case, full and half width, traditional characters to
// simplified) and split into items at
//   - spaces, tabs, line breaks, the ideographic space;
//   - punctuation: 、 , ， ; ； : ： 。 ! ！ ? ？ ( ) （ ） [ ] 【 】 「 」 『 』
//     《 》 〈 〉 < > | + ＋ " “ ” ' ‘ ’ … and the dashes — – (not . / - ~,
//     which stand inside amounts such as 0.5克, 1/2个, 3-5枚, 3～5枚);
//   - the joining words 和 及 与 (and, as well as, with).
// From each item an amount is then taken off, as long as one is left and
// something remains:
//   - at the end: the words 适量 少许 若干 少量 左右 各 约 (as needed, a little,
//     some, about, each); or a number followed by a unit or by nothing, where a
//     number is a run of digits, . / - ~ and ～ holding at least one digit, or
//     a run of Chinese numerals (零〇一二两三四五六七八九十百千万半几数), either
//     possibly followed by 余 or 多, and a Chinese number must be followed by a
//     unit (so 三七, a food, stays);
//   - at the start: a number followed by a unit (一个鸡蛋, 2片姜).
// An item that is an amount alone (约300克 in "鲫鱼1条（约300克）", 适量 in
// "盐，适量") names nothing: it is more of the amount of the item before it.
// The units: 克 千克 公斤 斤 两 钱 毫升 升 g kg mg ml l 个 枚 只 片 段 根 颗 粒 条
// 块 张 勺 匙 汤匙 茶匙 小匙 大匙 小勺 大勺 碗 杯 把 撮 滴 头 瓣 朵 串 棵 株 束
// 包 袋 盒 瓶 罐 碟 盘 份 节 支 cm 厘米 寸.
// What is left of an item is a name; a food of the table is named when a
// name equals the food's name as the table holds it (trimmed, folded). So
// the table's "葱" is not named by "洋葱" or "葱白", nor "鸡" by "鸡蛋", while
// "鸡蛋2个", "鸡蛋两个，" and "雞蛋（去殼）" name "鸡蛋" and "红糖适量" names "红糖".
// A unit without a number stays (葱段, 姜片): "段" or "片" may be part of a name
// (面条, 油条), and taking it off would find foods the text does not name.
namespace incompatibility {

struct Pair
{
    int record = 0;     // in the table, from 1
    std::string food1;  // GBK, as stored
    std::string food2;  // GBK, as stored
    std::string remark; // GBK, as stored
};

struct Pairs
{
    std::vector<Pair> pairs;
    store::Problem problem; // why the table could not be read
    FileStamp stamp;        // the file as it was read
};

// Every record of the incompatibility table at `path`, read once on a
// connection of its own (see CatalogueReader): food 1, food 2 and the remark.
Pairs readPairs(const std::string& path);

// An item of an ingredients text: the food it names and the amount taken
// off it, both UTF-8.
struct Item
{
    std::string key;    // the name folded: what a food of the table is matched on
    std::string name;   // the name as written
    std::string amount; // as written, a leading amount before a trailing one; may be empty
};

// The items an ingredients text holds, in order.
std::vector<Item> ingredientItems(std::string_view ingredientsGbk);

// The names an ingredients text holds, folded, as UTF-8, in order.
std::vector<std::string> ingredientNames(std::string_view ingredientsGbk);

// The key a food of the table (GBK, as stored) is named by: trimmed and
// folded as an item's name is; empty for an empty food.
std::string foodKey(std::string_view foodGbk);

// The pairs both of whose foods the ingredients name, in the table's order.
std::vector<Pair> hints(std::string_view ingredientsGbk, const std::vector<Pair>& pairs);

} // namespace incompatibility
