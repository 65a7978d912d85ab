#pragma once

#include "Catalogues.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <string>

class QPlainTextEdit;
class QPrinter;
class CatalogueHandle;

// 打印浏览: the record the store stands on, composed as one printable text.
// 文本输出 saves the text to a file the user picks (UTF-8), 打印 prints it.
class PrintPreviewWindow final : public QWidget
{
    Q_OBJECT

public:
    PrintPreviewWindow(CatalogueHandle& store, QWidget* owner);

    // The created event: composes the text of the current record.
    void onCreated();
    // Composes the text of the current record again under the labels of
    // `layout`'s panel, with `notes` as lines of their own after it (打印当前条目
    // adds what the incompatibility table says of its ingredients).
    void showEntry(catalogues::Layout layout, const QStringList& notes);
    // Shows `composed` (GBK, CR LF between lines), a text composed elsewhere
    // (今日菜单's list), in place of an entry.
    void showComposed(std::string composed);

    // The composed text, GBK, CR LF between lines: a greeting, a rule and the
    // six fields under the labels of the food panel for Layout::Food, else of
    // the recipe panel. Reads the current record of the current database
    // without moving; a field it lacks reads as empty.
    static std::string compose(CatalogueHandle& store,
                               catalogues::Layout layout = catalogues::Layout::Recipe);

    const std::string& text() const { return m_text; }
    // The box whose text follows the program's text size.
    QList<QWidget*> textBoxes() const;
    // Prints the composed text on `printer`.
    void printOn(QPrinter& printer) const;

private:
    void saveAsText();
    void print();

    CatalogueHandle& m_store;
    std::string m_text;
    QPlainTextEdit* m_box = nullptr; // 编辑框1
};
