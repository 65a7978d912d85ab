#include "History.h"

namespace {

// The same entry: at the same record, or with the same texts at another
// one, where an insertion or a move before it has taken it.
bool isSameEntry(const History::Entry& a, const History::Entry& b)
{
    return a.alias == b.alias &&
           (a.record == b.record || (a.category == b.category && a.name == b.name));
}

} // namespace

void History::visit(const Entry& entry)
{
    if (m_walking)
        return;
    if (const Entry* now = current(); now && isSameEntry(*now, entry)) {
        m_entries[m_current] = entry;
        return;
    }
    append(entry);
    m_current = static_cast<int>(m_entries.size()) - 1;
}

void History::putNext(const Entry& entry)
{
    append(entry);
}

void History::append(const Entry& entry)
{
    m_entries.erase(m_entries.begin() + (m_current + 1), m_entries.end());
    m_entries.push_back(entry);
    if (static_cast<int>(m_entries.size()) > capacity) {
        m_entries.erase(m_entries.begin());
        --m_current;
    }
}

bool History::canGoBack(bool atCurrent) const
{
    return m_current >= (atCurrent ? 1 : 0);
}

bool History::canGoForward() const
{
    return m_current + 1 < static_cast<int>(m_entries.size());
}

bool History::go(int direction, bool atCurrent, const std::function<Outcome(Entry&)>& show)
{
    const int step = direction < 0 ? -1 : 1;
    int start = m_current;
    const Entry shown = atCurrent && current() ? *current() : Entry{};
    int i = step < 0 && !atCurrent ? m_current : m_current + step;
    m_walking = true;
    while (i >= 0 && i < static_cast<int>(m_entries.size())) {
        m_current = i;
        // An entry like the one shown, left next to it when the entries
        // between them went, is no step either.
        const Outcome outcome =
            atCurrent && m_entries[i] == shown ? Outcome::Gone : show(m_entries[i]);
        if (outcome == Outcome::Shown) {
            m_walking = false;
            return true;
        }
        if (outcome == Outcome::Failed)
            break;
        m_entries.erase(m_entries.begin() + i);
        // Dropped at or before the entry current at the start: that one moved
        // down a place, or, dropped itself, leaves the one before it current.
        if (i <= start)
            --start;
        if (step < 0)
            --i;
    }
    m_walking = false;
    m_current = start;
    return false;
}

const History::Entry* History::current() const
{
    return m_current >= 0 && m_current < static_cast<int>(m_entries.size()) ? &m_entries[m_current]
                                                                            : nullptr;
}
