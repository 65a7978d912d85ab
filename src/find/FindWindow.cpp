/*
 * Runs the full-text search window: a query box and scope, a list of hits and a preview of the
 * selected entry. Typing or changing the scope sends a numbered request to the searcher; its
 * answer comes back through the event loop, is dropped unless it is the latest, and fills the
 * list. Selecting a row then renders the preview from the stored record. Hits are record numbers,
 * valid only for the file version searched, so file stamps are compared before hits are listed,
 * previewed or opened. The request number and its scope belong together and are replaced together.
 */
#include "FindWindow.h"

#include "Catalogues.h"
#include "Controls.h"
#include "FoundModel.h"
#include "ProgramState.h"
#include "CatalogueHandle.h"
#include "Snippet.h"
#include "Text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString hitColour = QStringLiteral("#ffe27a");
const QString hintColour = QStringLiteral("#8a5a00");
const QString sizeKey = QStringLiteral("FindWindow/size");
const QString positionKey = QStringLiteral("FindWindow/position");

// The user's own settings, beside those of other programs; not in the data
// folder, which holds the catalogues only.
QSettings settings()
{
    // QSettings can be neither copied nor moved; returning it unnamed builds it directly in the
    // caller's variable.
    return QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
}

// The frame the window manager puts around `window`.
QMargins frameOf(const QWidget& window)
{
    // frameGeometry() includes the title bar and borders, geometry() doesn't; the differences are
    // the four margins. A frame starting at x 100 around contents starting at x 108 has a left
    // margin of 8.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The databases in the order their hits are listed.
std::vector<std::string> allCatalogues()
{
    std::vector<std::string> aliases;
    for (const catalogues::DatabaseName& database : catalogues::databaseNames())
        aliases.emplace_back(database.alias);
    return aliases;
}

// The snippet column with its hit marked.
class HitDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The point carries a range rather than a place: x is where the hit starts in the snippet
        // and y is its length. A length of 0 means there is nothing to mark.
        const QPoint hit = index.data(FoundModel::hitRole).toPoint();
        if (hit.y() > 0) {
            QStyleOptionViewItem plain = option;
            initStyleOption(&plain, index);
            const QString text = plain.text;
            // The 3 pixels on each side stand for the gap before the item's text, so that the mark
            // lines up with the characters.
            const QRect area = option.rect.adjusted(3, 0, -3, 0);
            const QFontMetrics metrics(option.font);
            // The mark's place is measured in the item's own font: the width of the text before
            // the hit gives the offset, the width of the hit itself the size.
            const int left = metrics.horizontalAdvance(text.left(hit.x()));
            const int width = metrics.horizontalAdvance(text.mid(hit.x(), hit.y()));
            // A selected row keeps its selection colour without a mark. The fill comes before the
            // base class paints, so that the text is drawn over it and not covered by it.
            if (!(option.state & QStyle::State_Selected))
                painter->fillRect(
                    QRect(area.left() + left, area.top() + 1, width, area.height() - 2),
                    QColor(hitColour));
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// `text` as HTML with the spans (in characters) marked.
QString marked(const QString& text, const std::vector<fulltext::Span>& spans)
{
    // One flag for each UTF-16 unit. Overlapping or touching spans simply set the same or
    // neighbouring flags and come out as one marked stretch, without nested tags.
    std::vector<char> hit(static_cast<std::size_t>(text.size()) + 1, 0);
    for (const fulltext::Span& span : spans) {
        const fulltext::Span units = fulltext::utf16Span(text, span);
        for (int i = units.start; i < units.start + units.length && i < text.size(); ++i)
            hit[static_cast<std::size_t>(i)] = 1;
    }
    QString html;
    bool inHit = false;
    for (int i = 0; i < text.size(); ++i) {
        // A tag is written only where the flag changes. For abcd with b and c flagged, the span
        // opens before b and closes before d.
        if (hit[static_cast<std::size_t>(i)] != inHit) {
            inHit = !inHit;
            html += inHit ? QStringLiteral("<span style=\"background:%1\">").arg(hitColour)
                          : QStringLiteral("</span>");
        }
        const QChar c = text[i];
        // The CR of a CR LF pair is dropped so that the pair gives one line break instead of two.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            html += QStringLiteral("<br>");
        else
            html += QString(c).toHtmlEscaped();
    }
    // A hit that reaches the end of the text meets no further change of flag, so its tag is closed
    // here.
    if (inHit)
        html += QStringLiteral("</span>");
    return html;
}

} // namespace

FindWindow::FindWindow(const ProgramState& state, HandleRegistry& handles, QWidget* owner)
    : QWidget(owner, ui::ownedWindow), m_state(state), m_texts(handles)
{
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(QStringLiteral("全文查询"));

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("queryBox"));
    m_query->setPlaceholderText(QStringLiteral("输入要查找的文字、拼音或首字母，多个词用空格分开"));
    m_query->setClearButtonEnabled(true);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("scopeBox"));
    m_scope->addItems({QStringLiteral("全部数据库"), QStringLiteral("当前数据库")});
    auto* queryLabel = new QLabel(QStringLiteral("查找："), this);
    queryLabel->setBuddy(m_query);
    auto* scopeLabel = new QLabel(QStringLiteral("范围："), this);
    scopeLabel->setBuddy(m_scope);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setFixedWidth(220);
    m_progress->hide();

    m_model = new FoundModel(m_texts, this);
    m_results = new QTreeView(this);
    m_results->setObjectName(QStringLiteral("resultList"));
    m_results->setModel(m_model);
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setAllColumnsShowFocus(true);
    // A view doesn't take ownership of its delegates, so the list is given as the parent that
    // deletes this one.
    m_results->setItemDelegateForColumn(FoundModel::Snippet, new HitDelegate(m_results));
    m_results->header()->setStretchLastSection(true);
    m_results->setColumnWidth(FoundModel::Catalogue, 96);
    m_results->setColumnWidth(FoundModel::Category, 110);
    m_results->setColumnWidth(FoundModel::Name, 120);
    m_results->setColumnWidth(FoundModel::Field, 64);
    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // Keeps a clicked link from replacing the preview with another document.
    m_preview->setOpenLinks(false);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_results);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(queryLabel);
    top->addWidget(m_query, 1);
    top->addWidget(scopeLabel);
    top->addWidget(m_scope);
    auto* status = new QHBoxLayout;
    status->addWidget(m_count, 1);
    status->addWidget(m_progress);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(status);
    layout->addWidget(split, 1);

    // Connected after the boxes are filled: adding the first items to the scope box changes its
    // current index and would otherwise start a search from the constructor.
    connect(m_query, &QLineEdit::textChanged, this, &FindWindow::search);
    connect(m_scope, &QComboBox::currentIndexChanged, this, &FindWindow::search);
    connect(m_query, &QLineEdit::returnPressed, this, &FindWindow::openCurrent);
    connect(m_results, &QTreeView::activated, this, &FindWindow::openCurrent);
    connect(m_results->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FindWindow::showPreview);
    // Queued, so the slot runs later from this window's event loop instead of inside the
    // searcher's emit.
    connect(&m_searcher, &FullTextSearcher::found, this, &FindWindow::onFound,
            Qt::QueuedConnection);
    connect(&m_searcher, &FullTextSearcher::preparing, this, &FindWindow::onPreparing,
            Qt::QueuedConnection);
    // Up and Down in the query box move through the list.
    m_query->installEventFilter(this);
}

QList<QWidget*> FindWindow::textBoxes() const
{
    return {m_results, m_preview};
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down in the query box move through the list, so that the hands
    // stay on the keys.
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_model->rowCount() > 0) {
            // With nothing selected the current row is -1: Down leads to row 0, and Up gives -2,
            // which is held at 0. At either end of the list the selection stays put. The row count
            // tested above keeps the upper bound from becoming negative.
            const int row = m_results->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1);
            m_results->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 0));
            // Swallows the key, so the query box doesn't act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindWindow::hideEvent(QHideEvent* event)
{
    // Size and position are stored at each hiding, and placeOnScreen() reads them before the
    // window is shown again.
    QSettings kept = settings();
    kept.setValue(sizeKey, size());
    kept.setValue(positionKey, pos());
    QWidget::hideEvent(event);
}

void FindWindow::placeOnScreen()
{
    const QWidget* owner = parentWidget();
    // Measured on the owner's screen, so the window opens where the main window is now, even if
    // its stored position was on another screen.
    const QRect area = (owner ? owner->screen() : screen())->availableGeometry();
    // The window's own frame is known only once it is shown; the main
    // window's stands for it.
    const QMargins frame = owner ? frameOf(*owner) : QMargins();
    const QSettings kept = settings();
    // The order of the limits matters: the minimum is applied first and the screen last, so a
    // small screen wins over the minimum. A stored 3000 by 2000 on a 1920 by 1080 area with 16 by
    // 39 pixels of frame becomes 1904 by 1041.
    const QSize size = kept.value(sizeKey, QSize(760, 560))
                           .toSize()
                           .expandedTo(QSize(360, 240))
                           .boundedTo(area.size().shrunkBy(frame));
    // move() places the outer frame while resize() sets the contents without it, so both sizes are
    // needed: this one to fit the window into the area, the inner one for resizing.
    const QSize outer = size.grownBy(frame);
    const QPoint middle = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    const QPoint wanted = kept.value(positionKey, middle).toPoint();
    move(ui::insideArea(QRect(wanted, outer), area));
    resize(size);
}

void FindWindow::bringUp()
{
    // A window already on screen stays where the user put it.
    if (!isVisible())
        placeOnScreen();
    // The search below lists the entries again: the one selected stays so.
    if (const QModelIndex current = m_results->currentIndex(); current.isValid()) {
        // The entry is remembered by catalogue and record, not by row, because the new answer may
        // list it in another place.
        m_keptAlias = m_model->aliasOf(current.row());
        m_keptRecord = m_model->rowAt(current.row()).entry.record;
    }
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::OtherFocusReason);
    m_query->selectAll();
    search();
}

std::vector<std::string> FindWindow::scope() const
{
    if (m_scope->currentIndex() == 0)
        return allCatalogues();
    // With no catalogue open, the current-catalogue choice searches an empty list and not all of
    // them.
    if (m_state.openCatalogue.empty())
        return {};
    return {m_state.openCatalogue};
}

// Each call supersedes the one before it. The scope is kept beside the request number because the
// answer names its catalogues by their position in this list.
void FindWindow::search()
{
    m_latestScope = scope();
    m_latest = m_searcher.search(text::fromQString(m_query->text()), m_latestScope);
}

void FindWindow::onPreparing(const QString& alias, int done, int total)
{
    const QString name = FoundModel::catalogueName(alias.toStdString());
    // A range from 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(done);
    m_progress->setVisible(done < total);
    // Until the search's answer replaces it.
    if (done < total)
        m_count->setText(QStringLiteral("正在读取“%1”，第一次查找要先读一遍…").arg(name));
}

// Stamps and scope are matched by index, so this holds only for an answer to the latest request;
// onFound() makes sure of that first. Catalogues without a valid stamp are passed over.
bool FindWindow::isCurrent(const FullTextSearcher::Found& found) const
{
    for (std::size_t source = 0; source < found.stamps.size(); ++source) {
        if (found.stamps[source].isValid() &&
            !CatalogueHandle::isUnchanged(m_latestScope[source], found.stamps[source]))
            return false;
    }
    return true;
}

void FindWindow::onFound(const FullTextSearcher::Found& found)
{
    // Fast typing can leave several answers on their way. Showing an older one would list hits for
    // another query and read the wrong scope by index.
    if (found.request != m_latest)
        return;
    m_progress->hide();
    // A file changed since it was searched: its hits may name other entries.
    if (!isCurrent(found)) {
        // Searches again without touching the remembered entry, so the answer that finally fits
        // can still select it.
        search();
        return;
    }
    m_model->show(found, m_latestScope);
    QStringList unreadable;
    for (const QString& problem : found.problems) {
        if (!problem.isEmpty())
            unreadable << problem;
    }
    QString count;
    // A query of spaces alone counts as empty and gets no message, rather than being told that
    // nothing was found.
    if (m_query->text().trimmed().isEmpty())
        count.clear();
    else if (found.total == 0)
        count = QStringLiteral("没有找到。");
    else if (found.total > FullTextSearcher::shownLimit)
        count = QStringLiteral("共找到%1条，只列出前%2条。")
                    .arg(found.total)
                    .arg(FullTextSearcher::shownLimit);
    else
        count = QStringLiteral("共找到%1条。").arg(found.total);
    if (!unreadable.isEmpty())
        count += QStringLiteral("（无法读取：%1）").arg(unreadable.join(QStringLiteral("；")));
    m_count->setText(count);
    // The first row is selected unless the entry remembered by bringUp() is in the list again.
    int selected = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->aliasOf(row) == m_keptAlias &&
            m_model->rowAt(row).entry.record == m_keptRecord)
            selected = row;
    }
    // Used once: answers to later typing start at the first row instead of jumping back to the old
    // entry.
    m_keptAlias.clear();
    // Selecting a row brings up its preview through the row-changed signal. With no rows there is
    // nothing to select, so the old preview is cleared by hand.
    if (!found.rows.empty())
        m_results->setCurrentIndex(m_model->index(selected, 0));
    else
        m_preview->clear();
}

void FindWindow::showPreview()
{
    const QModelIndex current = m_results->currentIndex();
    if (!current.isValid()) {
        m_preview->clear();
        return;
    }
    const FullTextSearcher::Row& row = m_model->rowAt(current.row());
    const std::string& alias = m_model->aliasOf(current.row());
    // Has to succeed before any field is read, as it also chooses the catalogue that the reads
    // below go to. It compares the file with the stamp taken at the search, so another entry is
    // not shown under this hit.
    if (!m_texts.use(alias, m_model->found().stamps[static_cast<std::size_t>(row.source)])) {
        m_preview->setPlainText(QStringLiteral("这个条目已经改变，请重新查询。"));
        return;
    }
    const catalogues::Catalogue* catalogue = catalogues::byAlias(alias);
    // Name and category first, as the main window's panels show them; a pair
    // of the incompatibility table in its own order.
    const std::vector<int> order =
        catalogue ? std::vector<int>(catalogues::shownOrder.begin(), catalogues::shownOrder.end())
                  : std::vector<int>(catalogues::pairOrder.begin(), catalogues::pairOrder.end());
    // What the incompatibility table says of a recipe's ingredients, right
    // under them, where it is seen without scrolling.
    QStringList hints;
    if (catalogue && catalogue->layout == catalogues::Layout::Recipe)
        hints = m_hints(text::fromQString(m_texts.field(row.entry.record, catalogues::ingredientsField)));
    QString html;
    for (int field : order) {
        // Stays empty for a field without hits, which is then shown in full but unmarked.
        std::vector<fulltext::Span> spans;
        for (const fulltext::FieldHits& hits : row.entry.fields) {
            if (hits.field == field)
                spans = hits.spans;
        }
        // Both values are filled in by one call to arg(), which replaces them in a single pass.
        // With two chained calls, a %2 inside the first text would be taken for a placeholder.
        html += QStringLiteral("<p style=\"margin:3px 0\"><b>%1：</b>%2</p>")
                    .arg(m_texts.fieldName(field).toHtmlEscaped(),
                         marked(m_texts.field(row.entry.record, field), spans));
        if (field == catalogues::ingredientsField) {
            for (const QString& hint : hints)
                html += QStringLiteral("<p style=\"margin:3px 0; color:%1\"><i>%2</i></p>")
                            .arg(hintColour, hint.toHtmlEscaped());
        }
    }
    m_preview->setHtml(html);
}

void FindWindow::openCurrent()
{
    QModelIndex current = m_results->currentIndex();
    // Lets Return in the query box open the first hit when no row is selected; with an empty list
    // nothing happens.
    if (!current.isValid() && m_model->rowCount() > 0)
        current = m_model->index(0, 0);
    if (!current.isValid())
        return;
    const FullTextSearcher::Row& row = m_model->rowAt(current.row());
    const std::string alias = m_model->aliasOf(current.row());
    // Never a hit of a file that changed since: search again instead.
    if (!CatalogueHandle::isUnchanged(
            alias, m_model->found().stamps[static_cast<std::size_t>(row.source)])) {
        // Set before the new search starts; the answer's count replaces it. The user chooses again
        // from the new list, since the old record number may now belong to another entry.
        m_count->setText(QStringLiteral("数据已经改变，已重新查询。"));
        search();
        return;
    }
    emit openEntry(QString::fromStdString(alias), row.entry.record);
}
