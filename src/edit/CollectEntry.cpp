/*
 * Copies the entry on show into the personal catalogue, with the checks first and the write last.
 * readEntry takes the texts from the window's store; a second handle then looks for a duplicate,
 * placeFor picks the record number, and openGap and modify write there inside one WriteScope. The
 * history gets the copy only after the commit, so a refusal or a failed write leaves it as it was.
 */
#include "CollectEntry.h"

#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "EditSupport.h"
#include "FailureCause.h"
#include "Text.h"

using namespace editing;

namespace {

// Where an entry of `category` goes: right after the first run of records
// of that category, or after the last record when none has it.
int placeFor(CatalogueHandle& store, std::string_view category)
{
    const auto inCategory = [&] { return store.readField(catalogues::categoryField) == category; };
    // find searches from the current record on, so the handle has to stand on the first one.
    store.first();
    if (!store.find(inCategory))
        return store.recordCount() + 1;
    int last = store.recordNumber();
    // Walks to the end of that first run and ignores later ones. With categories A, A, B, A and A
    // wanted, last goes from 1 to 2, record 3 ends the loop and the result is 3; with C wanted the
    // result is 5.
    for (; last < store.recordCount(); ++last) {
        store.goTo(last + 1);
        if (!inCategory())
            break;
    }
    return last + 1;
}

} // namespace

bool collectShownEntry(Browsing& b, HandleRegistry& handles)
{
    const QString title = QStringLiteral("错误！");
    const catalogues::Catalogue* shown = catalogues::byAlias(b.state.openCatalogue);
    if (!shown || b.state.shownRecord == 0 || !b.store.isOpen()) {
        refuse(b, QStringLiteral("请先在目录中选择一个条目！"), title);
        return false;
    }
    if (shown->layout == catalogues::Layout::Food) {
        refuse(b, QStringLiteral("食物条目不能收入我的家庭食疗。"), title);
        return false;
    }
    if (shown->editable) {
        refuse(b, QStringLiteral("这个条目本就在我的家庭食疗中，无须收入。"), title);
        return false;
    }
    const std::vector<std::string> entry = readEntry(b.store, b.state.shownRecord);
    const std::string& category = entry[catalogues::categoryField - 1];
    const std::string& name = entry[catalogues::nameField - 1];

    const std::string personalAlias(catalogues::personal().alias);
    CatalogueHandle personal(&handles);
    if (!personal.open(personalAlias)) {
        // The switch to the personal catalogue says the same when it can't open it.
        const std::string_view text = catalogues::mainCatalogue().openFailure;
        const store::ToldCauses told = store::tellCauses(QString::fromStdString(
            CatalogueHandle::fileOf(personalAlias) + "：" + personal.fileError()));
        ui::Dialogs::message(b.window,
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                             ui::Dialogs::Plain, {}, told.system, told.ours);
        return false;
    }
    // An entry without a name stands for its category only: one the
    // personal catalogue has is there already.
    const auto inCategory = [&] {
        return personal.readField(catalogues::categoryField) == category;
    };
    personal.first();
    const bool present =
        name.empty() ? personal.find(inCategory) : findDuplicate(personal, category, name);
    if (present) {
        refuse(b, duplicateEntry(), QStringLiteral("错误"));
        return false;
    }
    const int record = placeFor(personal, category);
    {
        CatalogueHandle::WriteScope scope(personal);
        // The chain stops at the first failure, so commit is reached only after both writes.
        // openGap leaves the handle on the freed record, which is where modify puts the entry.
        if (!personal.openGap(record) || !personal.modify(entry) || !scope.commit()) {
            reportFailedWrite(b, QStringLiteral("添加记录失败！"), QStringLiteral("错误："),
                              &personal);
            return false;
        }
    }
    b.state.history.putNext({personalAlias, record, category, name});
    tellHistoryChanged(b);
    ui::Dialogs::message(b.window, QStringLiteral("已收入我的家庭食疗：") + text::toQString(name),
                         ui::Dialogs::Information);
    return true;
}
