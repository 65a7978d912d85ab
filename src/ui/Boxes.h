#pragma once

#include <QString>

class QWidget;

// The entry boxes are one-line (QLineEdit) or multi-line (QPlainTextEdit);
// handlers read and write them alike through these. Any other widget reads as
// empty text and ignores writes.
QString boxText(const QWidget* box);
void setBoxText(QWidget* box, const QString& text);
