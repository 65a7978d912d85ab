/*
 * Feeds a found result to the table view, reading texts as late as it can. show() takes over the
 * rows and their aliases and sets out one unread slot per row; data() asks shown() for a row's
 * texts, which reads them through the shared EntryTexts and keeps them in that slot. A row's
 * source indexes both the aliases and the stamps, so the two arguments of show() must belong to
 * the same request.
 */
#include "FoundModel.h"

#include "Catalogues.h"
#include "EntryTexts.h"
#include "Snippet.h"

namespace {

// A category or name on one line of the list.
QString oneLine(QString text)
{
    // Each break character becomes its own space, so a CR LF inside the text leaves two spaces;
    // trimming takes off those at the ends.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

QString FoundModel::catalogueName(const std::string& alias)
{
    const catalogues::Catalogue* catalogue = catalogues::byAlias(alias);
    // An alias that byAlias() does not know is taken for the incompatibility table, without an
    // error.
    const std::string_view name =
        catalogue ? catalogue->displayName : catalogues::incompatibilityName;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

FoundModel::FoundModel(EntryTexts& texts, QObject* parent)
    : QAbstractTableModel(parent), m_texts(texts)
{
}

void FoundModel::show(FullTextSearcher::Found found, std::vector<std::string> aliases)
{
    beginResetModel();
    m_found = std::move(found);
    m_aliases = std::move(aliases);
    // Sized inside the reset, because shown() indexes the slots by row without checking.
    m_shown.assign(m_found.rows.size(), Shown());
    endResetModel();
}

void FoundModel::clear()
{
    show({}, {});
}

const std::string& FoundModel::aliasOf(int row) const
{
    return m_aliases[static_cast<std::size_t>(m_found.rows[row].source)];
}

int FoundModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_found.rows.size());
}

int FoundModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const FoundModel::Shown& FoundModel::shown(int row) const
{
    Shown& shown = m_shown[static_cast<std::size_t>(row)];
    if (shown.read)
        return shown;
    // Set before the reading, so that a refusal by use() is remembered too: the row then keeps
    // empty texts and is not tried again until the next show().
    shown.read = true;
    const FullTextSearcher::Row& found = m_found.rows[row];
    const std::string& alias = aliasOf(row);
    if (!m_texts.use(alias, m_found.stamps[static_cast<std::size_t>(found.source)]))
        return shown;
    const int record = found.entry.record;
    shown.category = oneLine(m_texts.field(record, catalogues::categoryField));
    shown.name = oneLine(m_texts.field(record, catalogues::nameField));
    // An entry without field hits keeps its category and name; field, snippet and hit stay empty.
    // The front() calls below rely on this test.
    if (found.entry.fields.empty())
        return shown;
    const fulltext::FieldHits& first = found.entry.fields.front();
    shown.field = m_texts.fieldName(first.field);
    const fulltext::Snippet piece =
        fulltext::snippet(m_texts.field(record, first.field), first.spans.front());
    shown.snippet = piece.text;
    // QString counts in UTF-16 units, where a character above U+FFFF takes two, so the snippet's
    // span is converted before the view uses it.
    const fulltext::Span hit = fulltext::utf16Span(piece.text, piece.span);
    shown.hit = QPoint(hit.start, hit.length);
    return shown;
}

QVariant FoundModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != hitRole && role != Qt::ToolTipRole)
        return {};
    const int row = index.row();
    // Answered ahead of shown(), since the alias is enough and no entry has to be read.
    if (index.column() == Catalogue)
        return role == hitRole ? QVariant() : catalogueName(aliasOf(row));
    const Shown& entry = shown(row);
    switch (index.column()) {
    case Category:
        return role == hitRole ? QVariant() : entry.category;
    case Name:
        return role == hitRole ? QVariant() : entry.name;
    case Field:
        return role == hitRole ? QVariant() : entry.field;
    case Snippet:
        return role == hitRole ? QVariant(entry.hit) : QVariant(entry.snippet);
    default:
        return {};
    }
}

QVariant FoundModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of the Column enum, which supplies the index.
    static const char* const titles[] = {"数据库", "分类", "名称", "字段", "内容"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
