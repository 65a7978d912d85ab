#include "Browsing.h"

#include "Boxes.h"
#include "RecordStore.h"
#include "Text.h"

void selectOwnCatalogue(Browsing& b)
{
    if (b.state.openCatalogue.empty() || !b.store.select(b.state.openCatalogue))
        b.store.deselect();
}

void showText(QWidget* box, std::string_view gbk)
{
    QString shown = text::toQString(gbk);
    // Catalogues written on other systems end their lines with CR LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setBoxText(box, shown);
}
