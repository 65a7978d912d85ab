#include "KeptCatalogues.h"

#include "Database.h"

#include <utility>

void KeptCatalogues::showing(const std::string& alias, const FileStamp& stamp,
                             const CatalogueHandle& store)
{
    m_shown = alias;
    m_shownStamp = stamp;
    m_shownGeneration = alias.empty() ? 0 : store.generation();
}

void KeptCatalogues::putAway(CatalogueHandle& store, TreeItems tree)
{
    CatalogueHandle::Opening opening = store.release();
    // A file that could not be stamped can't tell a change; records changed
    // since the tree was built have changed the file too: either is read anew.
    if (opening.db && opening.db->damage().empty() && m_shownStamp.isValid() &&
        opening.db->generation() == m_shownGeneration)
    {
        opening.stamp = m_shownStamp;
        m_kept[m_shown] = {std::move(opening), std::move(tree)};
    }
    m_shown.clear();
    m_shownStamp = {};
}

KeptCatalogues::Read KeptCatalogues::takeOut(const std::string& alias)
{
    const auto it = m_kept.find(alias);
    if (it == m_kept.end())
        return {{alias, nullptr, {}}, nullptr};
    Read kept = std::move(it->second);
    m_kept.erase(it);
    if (!CatalogueHandle::isUnchanged(alias, kept.opening.stamp))
        return {{alias, nullptr, {}}, nullptr};
    return kept;
}

void KeptCatalogues::clear()
{
    m_kept.clear();
    m_shown.clear();
    m_shownStamp = {};
}
