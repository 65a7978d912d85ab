#include "CatalogueReading.h"

#include "CategoryTree.h"

#include <utility>

CatalogueReading::CatalogueReading(std::string name)
    : m_thread([this, name = std::move(name)] {
          m_opening = CatalogueHandle::read(name, &m_stop);
          if (!m_stop)
              m_tree = readCategoryTree(m_opening);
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
