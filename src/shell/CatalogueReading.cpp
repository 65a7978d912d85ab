/*
 * The constructor's thread fills the opening, then the tree; take() joins it before handing the
 * opening over.
 */
#include "CatalogueReading.h"

#include "CategoryTree.h"

#include <utility>

CatalogueReading::CatalogueReading(std::string name, std::string folder)
    : m_thread([this, name = std::move(name), folder = std::move(folder)] {
          m_opening = CatalogueHandle::read(name, &m_stop, folder);
          if (!m_stop)
              m_tree = readCategoryTree(m_opening);
          // Set before the signal, so that whoever receives done() finds isDone() true.
          m_done = true;
          emit done();
      })
{
}

CatalogueReading::~CatalogueReading()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

CatalogueHandle::Opening CatalogueReading::take()
{
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_opening);
}
