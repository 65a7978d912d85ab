/*
 * Drives the real main window from tests with mouse and key events, and reads back what it shows
 * and what the catalogues hold. The constructor makes the test folder current and clears the
 * process-wide records. Either start() or startReadingInBackground() then creates the window and
 * its controller, and the methods that click, type or read controls come after that. Stored
 * entries are read through a handle of their own, and messages() turns the recorded dialogs into
 * lines that tests can compare.
 */
#include "MainWindowHarness.h"

#include "Boxes.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "PictureButton.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace harness {

namespace {

// Fields are stored as GBK, so each goes from QString through UTF-8 to GBK; storedEntries() turns
// them back with text::toQString().
fixture::Record toRecord(const Entry& entry)
{
    fixture::Record record;
    for (const QString& field : entry)
        record.push_back(text::utf8ToGbk(field.toStdString()));
    return record;
}

void mouseClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Clicks into `box`, selects everything, deletes it and types `text`.
void typeText(QWidget* box, const QString& text)
{
    mouseClick(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    // For "a盐\n" the box gets a key click for a, a commit of 盐 and then Return.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else if (box->testAttribute(Qt::WA_InputMethodEnabled)) {
            // Chinese and full-width text arrives as the input method's
            // commit, which a box that takes no input (read-only) never gets.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

} // namespace

MainWindowHarness::MainWindowHarness() : MainWindowHarness(QString()) {}

MainWindowHarness::MainWindowHarness(const QString& folder)
    : m_oldDir(QDir::currentPath()), m_folder(folder)
{
    // The face and size the program's entry sets, so rows and captions measure alike.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // A size in pixels doesn't change with the screen's resolution, as one in points would.
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The QTemporaryDir is kept as a member because its destructor deletes the folder. If it can't
    // be made, m_folder stays empty, the current folder is left alone and isValid() says false.
    if (m_folder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        if (m_temporary->isValid())
            m_folder = m_temporary->path();
    }
    if (!m_folder.isEmpty())
        QDir::setCurrent(m_folder);
    // These records outlive a harness, so those of an earlier test in the same process are dropped
    // before a window is made.
    ui::Dialogs::setTestMode(true);
    ui::Dialogs::clearShown();
    clearClassXPCalls();
}

MainWindowHarness::~MainWindowHarness()
{
    // The controller was given the window, the reading and the store, so it goes first. The old
    // folder is current again before the members are destroyed, and with them the temporary
    // folder.
    m_controller.reset();
    m_window.reset();
    m_reading.reset();
    store.close();
    QDir::setCurrent(m_oldDir);
}

bool MainWindowHarness::isValid() const
{
    // The canonical path is compared because the current path may come back with symbolic links
    // resolved.
    return !m_folder.isEmpty() && QDir::currentPath() == QDir(m_folder).canonicalPath();
}

QString MainWindowHarness::filePath(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

bool MainWindowHarness::makeCatalogue(const QString& alias, const Entries& entries)
{
    std::vector<fixture::Record> records;
    for (const Entry& entry : entries)
        records.push_back(toRecord(entry));
    return fixture::makeCatalogue(alias.toStdString(), records);
}

bool MainWindowHarness::appendEntries(const QString& alias, const Entries& entries)
{
    // Writes through a second handle, not through the harness's store. The first failure ends the
    // work, and entries appended before it stay in the catalogue.
    CatalogueHandle other;
    if (!other.open(alias.toStdString()))
        return false;
    for (const Entry& entry : entries) {
        if (!other.append(toRecord(entry)))
            return false;
    }
    return true;
}

bool MainWindowHarness::start()
{
    m_window = std::make_unique<MainWindow>();
    m_controller = std::make_unique<MainController>(handles, store, state, *m_window);
    m_controller->onMainWindowCreated();
    return QTest::qWaitForWindowExposed(m_window.get());
}

bool MainWindowHarness::startReadingInBackground(bool readFirst)
{
    m_reading = std::make_unique<CatalogueReading>("data");
    // With readFirst the window is made only after the reading is done; without it, the window may
    // start while the reading still runs.
    while (readFirst && !m_reading->isDone())
        QThread::msleep(1);
    m_window = std::make_unique<MainWindow>();
    m_controller = std::make_unique<MainController>(handles, store, state, *m_window);
    m_controller->startUp(*m_reading);
    return QTest::qWaitForWindowExposed(m_window.get());
}

void MainWindowHarness::clickNavigation(int k)
{
    mouseClick(controls().navButtons[k]);
}

bool MainWindowHarness::clickItem(int index)
{
    // The index counts children of closed categories too, as the tree's own indices do.
    const QList<QModelIndex> all = items();
    if (index < 0 || index >= all.size())
        return false;
    ui::TreeView* tree = controls().tree;
    const QRect place = tree->visualRect(all[index]);
    if (place.isEmpty())
        return false;
    // Item views take their mouse events on the viewport, and visualRect() is in its coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    return true;
}

void MainWindowHarness::typeQuery(const QString& query)
{
    typeText(controls().queryBox, query);
}

void MainWindowHarness::clickEditButton(int index)
{
    mouseClick(controls().editToolBar->slotWidget(index));
}

void MainWindowHarness::typeInto(int n, const QString& text)
{
    typeText(controls().boxes[n], text);
}

void MainWindowHarness::clickSave()
{
    mouseClick(controls().recipeSave);
}

void MainWindowHarness::clickCancel()
{
    mouseClick(controls().recipeCancel);
}

void MainWindowHarness::chooseMenuItem(const QString& caption)
{
    controls().menuActions.at(caption)->trigger();
}

void MainWindowHarness::clickToolbarSlot(int index)
{
    ui::ToolBar* bar = controls().mainToolBar;
    if (QWidget* widget = bar->slotWidget(index))
        mouseClick(widget);
    else
        emit bar->clicked(index); // a separator: nothing to click, the index still dispatched
}

QString MainWindowHarness::focusName() const
{
    // Looks at the whole application, so the name can come from another window; it is empty when
    // nothing has the focus.
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

Entries MainWindowHarness::storedEntries(const QString& alias)
{
    // A catalogue that can't be opened gives an empty list, just as one without entries does.
    CatalogueHandle reader;
    Entries entries;
    if (!reader.open(alias.toStdString()))
        return entries;
    for (const fixture::Record& record : fixture::readAll(reader)) {
        Entry entry;
        for (const std::string& field : record)
            entry << text::toQString(field);
        entries << entry;
    }
    return entries;
}

// Works on its own copy: an entry of four fields gains two empty ones, and one of six or more
// stays as it is.
Entries sixFields(Entries entries)
{
    for (Entry& entry : entries) {
        while (entry.size() < 6)
            entry << QString();
    }
    return entries;
}

void MainWindowHarness::clickSearch()
{
    mouseClick(controls().searchButton);
}

void MainWindowHarness::search(const QString& query)
{
    typeQuery(query);
    clickSearch();
}

void MainWindowHarness::clickNext()
{
    mouseClick(controls().nextButton);
}

void MainWindowHarness::clickPrevious()
{
    mouseClick(controls().previousButton);
}

// Lists each category followed by its children, so a place in the list equals the TreeView's item
// index. With two categories of two children and one child, the second category is at 3 and its
// child at 4. clickItem() and selectedRow() depend on this order.
QList<QModelIndex> MainWindowHarness::items() const
{
    QList<QModelIndex> all;
    const QAbstractItemModel* model = controls().tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex category = model->index(i, 0);
        all << category;
        for (int j = 0; j < model->rowCount(category); ++j)
            all << model->index(j, 0, category);
    }
    return all;
}

QStringList MainWindowHarness::treeTexts() const
{
    QStringList texts;
    const ui::TreeView* tree = controls().tree;
    // Children get two leading spaces, so that a comparison of texts checks the level as well.
    for (int i = 0; i < tree->count(); ++i)
        texts << (tree->parent(i) == -1 ? QString() : QStringLiteral("  ")) + tree->text(i);
    return texts;
}

int MainWindowHarness::selectedRow() const
{
    // This is a place in items(), not a line on screen: children of closed categories above it
    // count too.
    const QModelIndexList selected = controls().tree->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : static_cast<int>(items().indexOf(selected.first()));
}

QString MainWindowHarness::box(int n) const
{
    return boxText(controls().boxes[n]);
}

QStringList MainWindowHarness::recipePanel() const
{
    QStringList texts;
    for (int n = 7; n <= 12; ++n)
        texts << box(n);
    return texts;
}

QStringList MainWindowHarness::foodPanel() const
{
    QStringList texts;
    for (int n = 1; n <= 6; ++n)
        texts << box(n);
    return texts;
}

// Sets the texts directly, without clicks or keys. Both ends are included, so 7 to 12 fills the
// boxes recipePanel() reads.
void MainWindowHarness::fillBoxes(const QString& text, int first, int last)
{
    for (int n = first; n <= last; ++n)
        setBoxText(controls().boxes[n], text);
}

QStringList panelOrder(const Entry& entry)
{
    // Filling up to six fields keeps the indices below in range. The first two change places and
    // fields past the sixth are dropped: a, b, c becomes b, a, c and three empty texts.
    Entry full = entry;
    while (full.size() < 6)
        full << QString();
    return {full[1], full[0], full[2], full[3], full[4], full[5]};
}

QStringList messages()
{
    QStringList lines;
    for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown())
        lines << message(shown.code, shown.title, shown.text);
    return lines;
}

QString message(int code, const QString& title, const QString& text)
{
    // Title and text go in with one call, so a "%3" inside the title is not taken for a place to
    // fill. Code 0 with A and B gives "0|A|B".
    return QStringLiteral("%1|%2|%3").arg(code).arg(title, text);
}

QString defaultTitle()
{
    return ui::Dialogs::defaultTitle();
}

} // namespace harness
