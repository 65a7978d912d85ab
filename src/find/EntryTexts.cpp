#include "EntryTexts.h"

#include "Text.h"

EntryTexts::EntryTexts(HandleRegistry& handles) : m_handles(handles) {}

bool EntryTexts::use(const std::string& alias, const FileStamp& stamp)
{
    m_used = nullptr;
    if (!CatalogueHandle::isUnchanged(alias, stamp))
        return false;
    std::unique_ptr<CatalogueHandle>& handle = m_open[alias];
    if (!handle)
        handle = std::make_unique<CatalogueHandle>(&m_handles);
    // Read as the search read it: opened again when the handle holds another
    // version. Opening an older file brings it up to date, which changes it;
    // the search read it as it was, record for record, all the same.
    if ((!handle->isOpen() || handle->stamp() != stamp) && !handle->open(alias))
        return false;
    m_used = handle.get();
    return true;
}

QString EntryTexts::field(int record, int field)
{
    if (!m_used)
        return {};
    m_used->goTo(record);
    return text::toQString(m_used->readField(field));
}

QString EntryTexts::fieldName(int field)
{
    const std::vector<FieldDef> fields = m_used ? m_used->fields() : std::vector<FieldDef>();
    return field >= 1 && field <= static_cast<int>(fields.size())
               ? text::toQString(fields[field - 1].name)
               : QString();
}
