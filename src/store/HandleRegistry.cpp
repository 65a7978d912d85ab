/*
 * Closes a program's open catalogue handles and later opens them again at their old places. A
 * non-empty alias marks a member that closeAll() closed; reopenAll() takes those marks away, so
 * calling it twice in a row opens nothing more. Members hold bare pointers, so a handle has to
 * leave the list before it is destroyed.
 */
#include "HandleRegistry.h"

#include "CatalogueHandle.h"

#include <algorithm>

HandleRegistry::~HandleRegistry()
{
    for (const Member& member : m_members)
        member.handle->m_registry = nullptr;
}

void HandleRegistry::add(CatalogueHandle* handle)
{
    m_members.push_back({handle, {}, 0, false});
}

void HandleRegistry::remove(CatalogueHandle* handle)
{
    std::erase_if(m_members, [handle](const Member& member) { return member.handle == handle; });
}

void HandleRegistry::closeAll()
{
    for (Member& member : m_members) {
        CatalogueHandle& handle = *member.handle;
        if (!handle.isOpen())
            continue;
        member.alias = handle.alias();
        member.record = handle.recordNumber();
        member.afterLast = handle.isAfterLast() && handle.recordCount() > 0;
        handle.close();
    }
}

void HandleRegistry::reopenAll()
{
    // An owner told may make or destroy handles: each is looked up again.
    std::vector<Member> closed;
    for (Member& member : m_members) {
        if (!member.alias.empty())
            closed.push_back(member);
        member.alias.clear();
    }
    for (const Member& member : closed) {
        const bool registered =
            std::any_of(m_members.begin(), m_members.end(),
                        [&member](const Member& m) { return m.handle == member.handle; });
        if (!registered)
            continue;
        CatalogueHandle& handle = *member.handle;
        const bool opened = handle.open(member.alias);
        if (opened) {
            const int count = handle.recordCount();
            // A handle that stood on record 7 of a file that now has 5 goes to 5; one that stood
            // after the last goes to 6.
            handle.goTo(member.afterLast ? count + 1 : std::min(member.record, count));
        }
        if (handle.m_reopened)
            handle.m_reopened(opened);
    }
}
