#include "KeptCatalogues.h"

#include "Database.h"

#include <utility>

void KeptCatalogues::showing(const std::string& alias, const FileStamp& stamp)
{
    m_shown = alias;
    m_shownStamp = stamp;
}

void KeptCatalogues::putAway(CatalogueHandle& store)
{
    CatalogueHandle::Opening opening = store.release(m_shown);
    // A file that could not be stamped can't tell a change: it is read anew.
    if (opening.db && opening.db->damage().empty() && m_shownStamp.isValid())
        m_kept[m_shown] = {m_shownStamp, std::move(opening)};
    showing({}, {});
}

CatalogueHandle::Opening KeptCatalogues::takeOut(const std::string& alias, const FileStamp& now)
{
    const auto it = m_kept.find(alias);
    if (it == m_kept.end())
        return {alias, nullptr, {}};
    Kept kept = std::move(it->second);
    m_kept.erase(it);
    if (!now.isValid() || kept.stamp != now)
        return {alias, nullptr, {}};
    return std::move(kept.opening);
}

void KeptCatalogues::clear()
{
    m_kept.clear();
    showing({}, {});
}
