#pragma once

#include "CatalogueHandle.h"

#include <array>
#include <string_view>
#include <vector>

// What the program knows of its five databases, kept in one place. All texts are
// UTF-8 literals here; convert with text::utf8ToGbk where GBK bytes are needed.
namespace catalogues {

enum class Layout { Recipe, Food, Incompatibility };

struct Catalogue
{
    std::string_view alias;
    std::string_view displayName;  // shown in the search group's database box
    std::string_view panelCaption; // written into the recipe panel; empty: not rewritten
    Layout layout;
    bool editable;
    std::string_view openFailure;  // message when its open fails; empty: none shown
};

// The four browsable catalogues in navigation order (buttons 1 to 4).
const std::array<Catalogue, 4>& browsable();
const Catalogue& mainCatalogue(); // data
const Catalogue& foods();    // swsj
const Catalogue& dishes();   // slys
const Catalogue& personal(); // wdsj
// The browsable catalogue `alias`, or null (the incompatibility table, or
// no catalogue of ours).
const Catalogue* byAlias(std::string_view alias);

inline constexpr std::string_view incompatibilityAlias = "xksj";
inline constexpr std::string_view incompatibilityName = "食物相克";

struct DatabaseName
{
    std::string_view alias;
    std::string_view name;
};
// Every database: the browsable catalogues in navigation order, then the
// incompatibility table, the order in which a search of all of them lists
// its hits.
const std::array<DatabaseName, 5>& databaseNames();

// Field 1 the category, field 2 the name; fields 3 to 6 free texts, named
// here for a recipe. A food keeps its nutrients, their analysis, its notes
// and its small remedies in the same four fields.
inline constexpr int categoryField = 1;
inline constexpr int nameField = 2;
inline constexpr int ingredientsField = 3;
inline constexpr int preparationField = 4;
inline constexpr int takingField = 5;
inline constexpr int effectField = 6;
inline constexpr int entryFieldCount = 6;
// An entry's fields in the order the panels show them: name, category, then
// the four texts.
inline constexpr std::array<int, entryFieldCount> shownOrder{
    nameField, categoryField, ingredientsField, preparationField, takingField, effectField};
// A pair of the incompatibility table: a food, the food not to be eaten with
// it, and the remark.
inline constexpr int pairFoodField = 1;
inline constexpr int pairOtherFoodField = 2;
inline constexpr int pairRemarkField = 3;
inline constexpr std::array<int, 3> pairOrder{pairFoodField, pairOtherFoodField, pairRemarkField};

// The personal catalogue's schema (GBK names), which the program creates itself;
// also the model for the catalogues the data tool builds.
std::vector<FieldDef> personalSchema();
// Incompatibility table: food text 20, food text 20, remarks memo.
std::vector<FieldDef> incompatibilitySchema();
// The fields a file of one of the five databases must have, whatever their
// names: the incompatibility schema for "xksj", the personal schema for the
// catalogues. Empty for any other alias, which has no layout of its own.
std::vector<FieldDef> layoutOf(std::string_view alias);
// The schema the data tool gives an alias: the incompatibility schema for
// "xksj", else the personal schema. `names` (GBK, from a CSV header) replace
// the field names when given; a count that differs from the schema's gives {}.
std::vector<FieldDef> schemaFor(std::string_view alias, const std::vector<std::string>& names = {});

} // namespace catalogues
