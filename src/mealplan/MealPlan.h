#pragma once

#include <string>
#include <string_view>
#include <vector>

// 今日菜单: the entries the user chose for a day's meals, kept across starts
// in the file `fileName` of the data folder.
//
// An entry is named by its catalogue, category and name, not by its record,
// so that it is still found after records before it were added, moved or
// deleted; one whose category and name are gone from its catalogue is kept
// in the list and shown as gone.
//
// The file is UTF-8 text: a first line "数据库\t分类\t名称", then one line per
// entry, alias, category and name separated by tabs, in the list's order. A
// tab, a line break or a backslash within a text is written \t, \n, \r or \\.
// A file whose first line differs is not ours to read: the list starts empty.
namespace mealplan {

inline constexpr const char* fileName = "今日菜单.tsv"; // UTF-8

struct Entry
{
    std::string alias;
    std::string category; // GBK, as stored
    std::string name;     // GBK, as stored
    bool operator==(const Entry&) const = default;
};

// The file's text for `entries`, and the entries a text holds.
std::string toText(const std::vector<Entry>& entries);
std::vector<Entry> fromText(std::string_view text);

class MealPlan final
{
public:
    // The list is kept in `path` (file system bytes), read from there when it
    // is first asked for: start-up does not wait for it. With `writable`
    // false (a read-only folder) the list lives in memory only: nothing is
    // ever written.
    void load(const std::string& path, bool writable);

    const std::vector<Entry>& entries() const;
    bool contains(const Entry& entry) const;

    // Each change is written at once, as a whole new file put in place of
    // the old; writeError() says when that failed. The list in memory has
    // the change either way.
    // Adds `entry` at the end; false, with nothing changed, when it is in
    // the list already.
    bool add(const Entry& entry);
    void remove(int index);
    void clear();

    // Why the last write failed; empty when it did not.
    const std::string& writeError() const { return m_writeError; }

private:
    void readOnce() const;
    void save();

    mutable std::vector<Entry> m_entries;
    mutable bool m_read = true;
    std::string m_path;
    bool m_writable = false;
    std::string m_writeError;
};

} // namespace mealplan
