#pragma once

#include <QString>

class QWidget;

// The entry boxes are one-line (QLineEdit) or multi-line (QPlainTextEdit);
// handlers read and write them alike through these. Any other widget reads as
// empty text and ignores writes.
QString boxText(const QWidget* box);
void setBoxText(QWidget* box, const QString& text);

// Whether the box's text differs from what setBoxText() last put there (empty
// text when it never did): the user has typed into it since.
bool isBoxTypedInto(const QWidget* box);

// A read-only box shows its text, which can still be selected and copied,
// and takes no typing.
void setBoxReadOnly(QWidget* box, bool readOnly);
bool isBoxReadOnly(const QWidget* box);
