#pragma once

#include "FullTextSearcher.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <string>
#include <vector>

class EntryTexts;

// The result list of the search window: one row per entry found, with its
// catalogue, category, name, the field of its first hit and a snippet around
// that hit. The texts are read for the rows shown only, when first shown.
class FoundModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Catalogue,
        Category,
        Name,
        Field,
        Snippet,
        ColumnCount
    };
    // The hit within the snippet, in UTF-16 code units: a QPoint(start, length).
    static constexpr int hitRole = Qt::UserRole + 1;

    explicit FoundModel(EntryTexts& texts, QObject* parent = nullptr);

    // What the list calls catalogue `alias`: its navigation caption, or
    // 食物相克 for the incompatibility table.
    static QString catalogueName(const std::string& alias);

    // Shows what a search found over the catalogues `aliases`.
    void show(FullTextSearcher::Found found, std::vector<std::string> aliases);
    void clear();

    const FullTextSearcher::Found& found() const { return m_found; }
    const std::string& aliasOf(int row) const;
    const FullTextSearcher::Row& rowAt(int row) const { return m_found.rows[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Shown
    {
        bool read = false;
        QString category;
        QString name;
        QString field;
        QString snippet;
        QPoint hit;
    };
    const Shown& shown(int row) const;

    EntryTexts& m_texts;
    FullTextSearcher::Found m_found;
    std::vector<std::string> m_aliases;
    mutable std::vector<Shown> m_shown;
};
