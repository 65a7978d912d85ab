#include "Boxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariant>

QString boxText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box))
        return memo->toPlainText();
    return {};
}

namespace {

// The text as the box gave it back after the program set it: a box may
// change a text it is given (a memo box turns no-break spaces into spaces).
constexpr char programText[] = "vandrelProgramText";

// Empty, as the program left it, with nothing to undo or redo: emptying it
// again would change nothing.
bool isLeftEmpty(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        if (!line->text().isEmpty() || line->isUndoAvailable() || line->isRedoAvailable())
            return false;
    } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box)) {
        const QTextDocument* document = memo->document();
        if (!document->isEmpty() || document->isUndoAvailable() || document->isRedoAvailable())
            return false;
    }
    return box->property(programText).toString().isEmpty();
}

} // namespace

void setBoxText(QWidget* box, const QString& text)
{
    // A switch or a new selection empties a dozen boxes that mostly are
    // empty already, and a memo box rebuilds its whole document each time.
    if (text.isEmpty() && isLeftEmpty(box))
        return;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
        // A long text shows its start, as a reader expects, not its end.
        line->setCursorPosition(0);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
        memo->setPlainText(text);
    } else {
        return;
    }
    box->setProperty(programText, boxText(box));
}

bool isBoxTypedInto(const QWidget* box)
{
    return boxText(box) != box->property(programText).toString();
}

void setBoxReadOnly(QWidget* box, bool readOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(readOnly);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        memo->setReadOnly(readOnly);
}

bool isBoxReadOnly(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box))
        return memo->isReadOnly();
    return true;
}
