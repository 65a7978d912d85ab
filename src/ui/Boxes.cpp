#include "Boxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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

} // namespace

void setBoxText(QWidget* box, const QString& text)
{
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
