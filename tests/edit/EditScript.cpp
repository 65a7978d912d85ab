/*
 * Turns one-line scripts into clicks, typed text and scripted dialog answers on a main window
 * harness. startPersonal builds two catalogues, starts the window and opens the personal one; run
 * then plays a script, stopping at the first step it can't do. Answers are queued in ui::Dialogs,
 * so they stand before the step that opens the box.
 */
#include "EditScript.h"

#include "Dialogs.h"
#include "ToolBar.h"

namespace editscript {

namespace {

// Compares whole captions; the first match wins, and -1 means no slot has it.
int buttonIndex(const harness::MainWindowHarness& h, const QString& caption)
{
    const ui::ToolBar* bar = h.controls().editToolBar;
    for (int i = 0; i < bar->slotCount(); ++i) {
        if (bar->caption(i) == caption)
            return i;
    }
    return -1;
}

} // namespace

const harness::Entries mainEntries = {
    {"主类", "主一"}, {"主类", "主二"}, {"主类", "主三"}, {"主类", "主四"}};

bool startPersonal(harness::MainWindowHarness& h, const harness::Entries& entries)
{
    // Both catalogues have to exist before start(), which comes last in the chain.
    if (!h.isValid() || !h.makeCatalogue("data", mainEntries) ||
        !h.makeCatalogue("wdsj", entries) ||
        !h.start())
        return false;
    h.clickNavigation(4);
    return h.state.openCatalogue == "wdsj";
}

bool run(harness::MainWindowHarness& h, const QString& script)
{
    // Empty parts are dropped, but a part of blanks alone fails as an unknown verb. TEXT can't
    // hold a ';'.
    for (const QString& raw : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString step = raw.trimmed();
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        // Everything after "verb " (and after "type N "), spaces included.
        const QString rest = raw.mid(raw.indexOf(verb) + verb.size() + 1);
        bool ok = true;
        if (verb == "select") {
            ok = h.clickItem(rest.trimmed().toInt());
        } else if (verb == "switch") {
            const int k = rest.trimmed().toInt();
            ok = k >= 1 && k <= 4;
            if (ok)
                h.clickNavigation(k);
        } else if (verb == "click") {
            const int index = buttonIndex(h, rest.trimmed());
            ok = index >= 0;
            if (ok)
                h.clickEditButton(index);
        } else if (verb == "type") {
            const QString number = rest.section(QLatin1Char(' '), 0, 0);
            const int box = number.toInt(&ok);
            // "type 3 ab" leaves rest "3 ab"; skipping the number and one blank gives "ab".
            QString text = rest.mid(number.size() + 1);
            ok = ok && box >= 1 && box <= 12;
            if (ok)
                h.typeInto(box, text.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        } else if (verb == "save") {
            h.clickSave();
        } else if (verb == "cancel") {
            h.clickCancel();
        } else if (verb == "yes" || verb == "no") {
            ui::Dialogs::setNextAnswer(verb == "yes" ? ui::Dialogs::Yes : ui::Dialogs::No);
        } else if (verb == "input") {
            ui::Dialogs::setNextInput(true, rest);
        } else if (verb == "input-cancel") {
            ui::Dialogs::setNextInput(false, {});
        } else {
            ok = false;
        }
        if (!ok) {
            // Steps already done stay done.
            qWarning("cannot do \"%s\"", qPrintable(step));
            return false;
        }
    }
    return true;
}

} // namespace editscript
