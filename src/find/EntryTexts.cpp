#include "EntryTexts.h"

#include "Text.h"

bool EntryTexts::use(const std::string& alias, const FileStamp& stamp)
{
    const FileStamp now = FileStamp::of(CatalogueHandle::fileOf(alias));
    if (!stamp.isValid() || now != stamp)
        return false;
    auto opened = m_opened.find(alias);
    if (opened == m_opened.end() || opened->second != stamp || !m_store.isOpen(alias)) {
        m_opened.erase(alias);
        if (!m_store.open(alias))
            return false;
        // Opening an older file brings it up to date, which changes it: the
        // search read it as it was, record for record, all the same.
        m_opened[alias] = FileStamp::of(CatalogueHandle::fileOf(alias));
        return m_store.select(alias);
    }
    return m_store.select(alias);
}

QString EntryTexts::field(int record, int field)
{
    m_store.goTo(record);
    return text::toQString(m_store.readField(field));
}

QString EntryTexts::fieldName(int field)
{
    const std::vector<FieldDef> fields = m_store.fields();
    return field >= 1 && field <= static_cast<int>(fields.size())
               ? text::toQString(fields[field - 1].name)
               : QString();
}
