#include "Catalogues.h"

#include "Text.h"

namespace catalogues {

namespace {

constexpr std::string_view openFailure = "此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！";

const std::array<Catalogue, 4> all = {{
    {"data", "家庭食疗数据库", "家庭食疗数据库：", Layout::Recipe, false, openFailure},
    {"swsj", "家庭食疗食物", "", Layout::Food, false, openFailure},
    {"slys", "家庭食疗药膳", "家庭食疗药膳：", Layout::Recipe, false,
     "数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！"},
    {"wdsj", "我的家庭食疗", "我的家庭食疗：", Layout::Recipe, true, ""},
}};

FieldDef field(std::string_view name, FieldKind kind, int maxLength = 20)
{
    return {text::utf8ToGbk(name), kind, maxLength};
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
    return {field("分类", FieldKind::Text, 50), field("名称", FieldKind::Text, 20),
            field("原料", FieldKind::Memo),     field("制作", FieldKind::Memo),
            field("服法", FieldKind::Memo),     field("功效", FieldKind::Memo)};
}

std::vector<FieldDef> incompatibilitySchema()
{
    return {field("食物", FieldKind::Text, 20), field("相克食物", FieldKind::Text, 20),
            field("相关内容", FieldKind::Memo)};
}

std::vector<FieldDef> layoutOf(std::string_view alias)
{
    if (alias == incompatibilityAlias)
        return incompatibilitySchema();
    return byAlias(alias) ? personalSchema() : std::vector<FieldDef>();
}

std::vector<FieldDef> schemaFor(std::string_view alias, const std::vector<std::string>& names)
{
    std::vector<FieldDef> fields =
        alias == incompatibilityAlias ? incompatibilitySchema() : personalSchema();
    if (names.empty())
        return fields;
    if (names.size() != fields.size())
        return {};
    for (std::size_t i = 0; i < names.size(); ++i)
        fields[i].name = names[i];
    return fields;
}

} // namespace catalogues
