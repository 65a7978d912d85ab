#include "Search.h"

#include "Catalogues.h"
#include "Dialogs.h"
#include "EntryDisplay.h"
#include "GoToEntry.h"
#include "CatalogueHandle.h"
#include "Text.h"
#include "TextMatch.h"

#include <QLineEdit>

namespace {

const QString emptyQuery = QStringLiteral("请输入欲查询的内容！");
const QString notFound = QStringLiteral("未找到指定内容！");

// From record 1 on, the first record whose `field` matches; a miss leaves the
// store on record 1.
bool findMatch(Browsing& b, int field, std::string_view query)
{
    b.store.first();
    const int hit =
        b.state.searchIndex.find(b.store, field, text::SearchQuery(query, true, true), 1);
    if (hit != 0)
        b.store.goTo(hit);
    return hit != 0;
}

} // namespace

void searchCatalogue(Browsing& b)
{
    if (const catalogues::Catalogue* open = catalogues::byAlias(b.store.alias()))
        b.controls.databaseBox->setText(QString::fromUtf8(open->displayName));
    const std::string query(text::trimmed(text::fromQString(b.controls.queryBox->text())));
    if (query.empty()) {
        ui::Dialogs::message(b.window, emptyQuery, ui::Dialogs::Error, QStringLiteral("错误"));
        return;
    }

    // The foods catalogue is searched by name and shows what it finds in the
    // food panel; the others are searched by category.
    if (b.state.openCatalogue == catalogues::foods().alias) {
        if (!findMatch(b, catalogues::nameField, query))
            ui::Dialogs::message(b.window, notFound, ui::Dialogs::Information);
        if (b.store.isBeforeFirst() || b.store.isAfterLast()) {
            for (int n = 1; n <= 6; ++n)
                showText(b.controls.boxes[n], {});
            b.state.shownRecord = 0;
            tellHistoryChanged(b);
        } else {
            selectEntry(b, b.store.recordNumber());
        }
        return;
    }
    if (findMatch(b, catalogues::categoryField, query))
        selectEntry(b, b.store.recordNumber());
    else
        ui::Dialogs::message(b.window, notFound, ui::Dialogs::Information);
}

// The tree follows: the record stepped to is selected as a click would.
void stepForward(Browsing& b)
{
    if (b.store.recordNumber() >= b.store.recordCount())
        return;
    b.store.skip(1);
    selectEntry(b, b.store.recordNumber());
}

void stepBack(Browsing& b)
{
    if (b.store.recordNumber() <= 1)
        return;
    b.store.skip(-1);
    selectEntry(b, b.store.recordNumber());
}
