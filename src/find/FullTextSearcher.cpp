/*
 * Keeps one worker thread that takes the newest request, brings the index of each catalogue up to
 * date, searches it and emits the gathered rows. Callers reach the worker through m_pending and
 * m_quit under the mutex, and through two atomic flags that running work polls. The kept indexes
 * are touched by the worker alone and so need no lock.
 */
#include "FullTextSearcher.h"

#include "Damage.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "CatalogueHandle.h"

FullTextSearcher::FullTextSearcher()
{
    // Found is emitted on the worker thread; a queued connection can carry it only as a registered
    // type.
    qRegisterMetaType<FullTextSearcher::Found>();
    m_thread = std::thread([this] { run(); });
}

FullTextSearcher::~FullTextSearcher()
{
    {
        // Changed under the lock, or the worker could test its condition, miss the change and then
        // sleep through the wake-up.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stop = true;
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int FullTextSearcher::search(const std::string& gbkQuery, const std::vector<std::string>& aliases)
{
    int number = 0;
    {
        const std::lock_guard lock(m_mutex);
        number = ++m_requests;
        // Overwrites a request not yet taken, so a burst of typing leaves one search to run.
        m_pending = Request{number, gbkQuery, aliases};
        m_stop = true;
    }
    m_wake.notify_one();
    return number;
}

void FullTextSearcher::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit)
                return;
            request = std::move(*m_pending);
            m_pending.reset();
            // Cleared under the same lock that search() sets it under, so the stop meant for a
            // later request can't be wiped out.
            m_stop = false;
        }
        handle(request);
    }
}

void FullTextSearcher::handle(const Request& request)
{
    const FullTextQuery query(request.query);
    Found found;
    found.request = request.number;
    for (std::size_t source = 0; source < request.aliases.size(); ++source) {
        QString problem;
        const std::shared_ptr<const FullTextIndex> index =
            current(request.aliases[source], problem);
        if (m_stop)
            return;
        // Pushed for an unreadable catalogue as well, which keeps these three lists in step with
        // the request's aliases.
        found.indexes.push_back(index);
        found.stamps.push_back(index ? index->stamp() : FileStamp());
        found.problems.push_back(problem);
        if (!index || query.isEmpty())
            continue;
        // With 990 rows gathered, the next catalogue may deliver 10 more; at 0 the search still
        // runs for its total.
        const int room = shownLimit - static_cast<int>(found.rows.size());
        fulltext::Result result = fulltext::search(*index, query, room, &m_stop);
        if (result.stopped)
            return;
        found.total += result.total;
        for (fulltext::Entry& entry : result.entries)
            found.rows.push_back({static_cast<int>(source), std::move(entry)});
    }
    if (!m_stop)
        emit this->found(found);
}

std::shared_ptr<const FullTextIndex> FullTextSearcher::current(const std::string& alias,
                                                               QString& problem)
{
    const std::string path = CatalogueHandle::fileOf(alias);
    std::shared_ptr<const FullTextIndex>& kept = m_indexes[alias];
    if (kept && CatalogueHandle::isUnchanged(alias, kept->stamp()))
        return kept;
    const QString name = QString::fromStdString(alias);
    FullTextIndex::Built built = FullTextIndex::build(
        path, &m_ending, [this, &name](int done, int total) { emit preparing(name, done, total); });
    if (built.stopped)
        return nullptr;
    if (!built.index)
        problem = QString::fromStdString(path + "：" + store::describe(built.problem));
    // A failed build stores null over the old index, so outdated texts are not served and the next
    // request tries the file again.
    kept = built.index;
    return kept;
}
