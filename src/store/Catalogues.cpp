/*
 * Describes the program's databases as constant data: one table of the four browsable catalogues,
 * with the incompatibility table kept outside it. The named accessors, the alias lookup and the
 * list of database names all draw on that table, so an edit there reaches each of them. Field
 * definitions are built afresh on every call, six for a catalogue and three for the
 * incompatibility table.
 */
#include "Catalogues.h"

namespace catalogues {

namespace {

constexpr std::string_view openFailure = "此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！";

// The order is binding: the accessors below and databaseNames() pick entries by index, so moving a
// row changes which catalogue they return.
const std::array<Catalogue, 4> all = {{
    {"data", "家庭食疗数据库", "家庭食疗数据库：", Layout::Recipe, false, openFailure},
    {"swsj", "家庭食疗食物", "", Layout::Food, false, openFailure},
    {"slys", "家庭食疗药膳", "家庭食疗药膳：", Layout::Recipe, false,
     "数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！"},
    {"wdsj", "我的家庭食疗", "我的家庭食疗：", Layout::Recipe, true, ""},
}};

// Names are given as their GBK bytes: every catalogue opened checks its
// fields against its layout, on the thread that reads it, where a converter
// made for them would cost more than the check.
FieldDef field(std::string_view gbkName, FieldKind kind, int maxLength = 20)
{
    return {std::string(gbkName), kind, maxLength};
}

} // namespace

const std::array<Catalogue, 4>& browsable()
{
    return all;
}

const Catalogue& mainCatalogue()
{
    return all[0];
}

const Catalogue& foods()
{
    return all[1];
}

const Catalogue& dishes()
{
    return all[2];
}

const Catalogue& personal()
{
    return all[3];
}

const Catalogue* byAlias(std::string_view alias)
{
    for (const Catalogue& catalogue : all) {
        // The match is exact and case-sensitive; the pointer leads into the static table, so it
        // stays valid.
        if (catalogue.alias == alias)
            return &catalogue;
    }
    return nullptr;
}

const std::array<DatabaseName, 5>& databaseNames()
{
    static const std::array<DatabaseName, 5> names = {{
        {all[0].alias, all[0].displayName},
        {all[1].alias, all[1].displayName},
        {all[2].alias, all[2].displayName},
        {all[3].alias, all[3].displayName},
        {incompatibilityAlias, incompatibilityName},
    }};
    return names;
}

std::vector<FieldDef> personalSchema()
{
    // Text lengths count GBK bytes, two to a Chinese character: 50 bytes hold 25 of them, 20 hold
    // ten.
    return {field("\xB7\xD6\xC0\xE0", FieldKind::Text, 50), // 分类
            field("\xC3\xFB\xB3\xC6", FieldKind::Text, 20), // 名称
            field("\xD4\xAD\xC1\xCF", FieldKind::Memo),     // 原料
            field("\xD6\xC6\xD7\xF7", FieldKind::Memo),     // 制作
            field("\xB7\xFE\xB7\xA8", FieldKind::Memo),     // 服法
            field("\xB9\xA6\xD0\xA7", FieldKind::Memo)};    // 功效
}

std::vector<FieldDef> incompatibilitySchema()
{
    return {field("\xCA\xB3\xCE\xEF", FieldKind::Text, 20),                 // 食物
            field("\xCF\xE0\xBF\xCB\xCA\xB3\xCE\xEF", FieldKind::Text, 20), // 相克食物
            field("\xCF\xE0\xB9\xD8\xC4\xDA\xC8\xDD", FieldKind::Memo)};    // 相关内容
}

std::vector<FieldDef> layoutOf(std::string_view alias)
{
    if (alias == incompatibilityAlias)
        return incompatibilitySchema();
    // The food catalogue gets these six fields too, although its Layout differs.
    return byAlias(alias) ? personalSchema() : std::vector<FieldDef>();
}

std::vector<FieldDef> schemaFor(std::string_view alias, const std::vector<std::string>& names)
{
    std::vector<FieldDef> fields =
        alias == incompatibilityAlias ? incompatibilitySchema() : personalSchema();
    if (names.empty())
        return fields;
    // Database::createFile() refuses an empty list, so a wrong count makes no file.
    if (names.size() != fields.size())
        return {};
    for (std::size_t i = 0; i < names.size(); ++i)
        fields[i].name = names[i];
    return fields;
}

} // namespace catalogues
