#pragma once

#include <functional>
#include <string>
#include <vector>

// The entries the main window has shown, oldest first, walked by 后退 and 前进
// as a web browser walks the pages it showed. One entry is the current one:
// the entry shown last, or reached last by walking.
class History final
{
public:
    struct Entry
    {
        std::string alias;
        int record = 0;
        // What the record held when it was shown (GBK): an entry is found
        // again by them, at its record or, when records moved, elsewhere.
        std::string category;
        std::string name;

        bool operator==(const Entry&) const = default;
    };

    // What showing an entry on the way came to.
    enum class Outcome
    {
        Shown,
        Gone,   // no record holds it any more: dropped, the walk goes on past it
        Failed, // its catalogue could not be shown: the walk stops there
    };

    static constexpr int capacity = 100;

    // `entry` is shown: it becomes the current entry, after the one current
    // until now, and whatever lay ahead of that is dropped. The current entry
    // again (the same record, or the same texts at another record) is no
    // step: it is only brought up to date. Ignored while walking.
    void visit(const Entry& entry);
    // `entry` comes right after the current one, which stays current; what
    // lay ahead is dropped. For an entry made without being shown.
    void putNext(const Entry& entry);

    // Whether there is anything to walk to. `atCurrent`: the window shows the
    // current entry; when it doesn't, 后退 goes back to the current entry
    // itself.
    bool canGoBack(bool atCurrent) const;
    bool canGoForward() const;

    // Walks one step back (-1) or forward (+1): `show` is handed each entry
    // on the way, already current, and may bring its record up to date. An
    // entry it finds gone is dropped and the walk goes on; the first one it
    // shows ends the walk: true. False when none was shown: the current
    // entry is then what it was (Failed), or the last left before it.
    bool go(int direction, bool atCurrent, const std::function<Outcome(Entry&)>& show);

    // Null when nothing was shown yet.
    const Entry* current() const;
    int currentIndex() const { return m_current; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // Drops what lies ahead of the current entry and appends `entry`,
    // keeping no more than `capacity` entries.
    void append(const Entry& entry);

    std::vector<Entry> m_entries;
    int m_current = -1;
    bool m_walking = false;
};
