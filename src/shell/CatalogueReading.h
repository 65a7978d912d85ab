#pragma once

#include "CatalogueHandle.h"
#include "TreeView.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// Reads a catalogue and makes its tree's items on a thread of its own, so that
// the window can be built and shown meanwhile. done() is emitted from that
// thread when it has finished.
class CatalogueReading final : public QObject
{
    Q_OBJECT

public:
    // `folder`: see CatalogueHandle::read.
    explicit CatalogueReading(std::string name, std::string folder = {});
    // Tells an unfinished reading to give up, and waits for it.
    ~CatalogueReading() override;
    CatalogueReading(const CatalogueReading&) = delete;
    CatalogueReading& operator=(const CatalogueReading&) = delete;

    bool isDone() const { return m_done; }
    // Tells an unfinished reading to give up; the destructor still waits for it.
    void stop() { m_stop = true; }
    // What CatalogueHandle::read gave; waits for it. Once only.
    CatalogueHandle::Opening take();
    // Its tree's items, after take(); null when they are to be built when shown.
    std::shared_ptr<ui::TreeView::Items> takeTree() { return std::move(m_tree); }

signals:
    void done();

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    // Written by m_thread, read once it is joined.
    CatalogueHandle::Opening m_opening;
    std::shared_ptr<ui::TreeView::Items> m_tree;
    std::thread m_thread;
};
