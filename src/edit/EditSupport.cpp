/*
 * Gives the edit handlers their common checks, messages and record reads. A handler asks
 * selectPersonal first, since checkLength, rebuildTree and the default of reportFailedWrite work
 * on b.store and take it to be the personal catalogue. readEntry and findDuplicate move the handle
 * they are given, so a caller that needs another record afterwards has to go there again.
 */
#include "EditSupport.h"

#include "Catalogues.h"
#include "CategoryTree.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "CatalogueHandle.h"
#include "Text.h"

#include <QWidget>

namespace editing {

namespace {

// Which box a field is typed into, as its label names it.
QString fieldLabel(int field)
{
    return field == catalogues::categoryField ? QStringLiteral("分类") : QStringLiteral("名称");
}

} // namespace

// Compares and switches nothing: the window's open catalogue and the store's alias both have to be
// the personal one.
bool selectPersonal(Browsing& b)
{
    const std::string alias(catalogues::personal().alias);
    return b.state.openCatalogue == alias && b.store.alias() == alias;
}

void refuse(Browsing& b, const QString& text, const QString& title, QWidget* focus)
{
    ui::Dialogs::message(b.window, text, ui::Dialogs::Error, title);
    if (focus)
        focus->setFocus();
}

void reportFailedWrite(Browsing& b, const QString& text, const QString& title,
                       const CatalogueHandle* written)
{
    // A caller that wrote through a handle of its own has to pass it, or the box would give the
    // main store's last error as the cause.
    const QString details =
        QStringLiteral("%1.edb：%2\n未作任何改动。")
            .arg(QString::fromUtf8(catalogues::personal().alias),
                 QString::fromStdString((written ? *written : b.store).lastError()));
    ui::Dialogs::message(b.window, text, ui::Dialogs::Error, title,
                         store::tellCauses(details).details());
}

std::vector<std::string> readEntry(CatalogueHandle& store, int record)
{
    store.goTo(record);
    std::vector<std::string> entry;
    for (int field = 1; field <= catalogues::entryFieldCount; ++field)
        entry.emplace_back(store.readField(field));
    return entry;
}

QString duplicateEntry()
{
    return QStringLiteral("该食疗分类及食疗名称已经存在！");
}

bool findDuplicate(CatalogueHandle& store, std::string_view category, std::string_view name)
{
    // Both texts must match byte for byte. To search the whole catalogue, call first() before
    // this.
    return store.find([&] {
        return store.readField(catalogues::categoryField) == category &&
               store.readField(catalogues::nameField) == name;
    });
}

bool checkLength(Browsing& b, int field, std::string_view value, QWidget* focus)
{
    const std::vector<FieldDef> fields = b.store.fields();
    // A field number outside the field list counts as fitting.
    if (field < 1 || field > static_cast<int>(fields.size()) || fields[field - 1].fits(value))
        return true;
    // A limit of 20 bytes is shown as 10 characters; an odd limit rounds down.
    const int bytes = fields[field - 1].maxLength;
    // A Chinese character takes two bytes in GBK.
    refuse(b,
           QStringLiteral("%1太长：最多%2个汉字（%3个字节）！")
               .arg(fieldLabel(field))
               .arg(bytes / 2)
               .arg(bytes),
           QStringLiteral("错误"), focus);
    return false;
}

void rebuildTree(Browsing& b)
{
    buildCategoryTree(b.store, *b.controls.tree);
}

} // namespace editing
