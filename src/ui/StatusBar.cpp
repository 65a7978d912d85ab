#include "StatusBar.h"

#include <QLabel>

namespace ui {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int StatusBar::addPart(int width, const QString& text)
{
    // Parts stand side by side at their own widths, from the left edge; parts
    // beyond the bar's width are cut off by it, never squeezed.
    const int left = m_parts.isEmpty() ? 0 : m_parts.last()->geometry().right() + 1;
    auto* part = new QLabel(text, this);
    part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Status texts come from data and must never be read as markup.
    part->setTextFormat(Qt::PlainText);
    // The text starts right inside the frame: a part is sized for its text.
    part->setIndent(0);
    part->setGeometry(left, 0, width, height());
    m_parts.append(part);
    return m_parts.size() - 1;
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QLabel* part : m_parts)
        part->resize(part->width(), height());
}

QSize StatusBar::sizeHint() const
{
    return {m_parts.isEmpty() ? 0 : m_parts.last()->geometry().right() + 1,
            fontMetrics().height() + 6};
}

int StatusBar::partCount() const
{
    return m_parts.size();
}

QString StatusBar::partText(int index) const
{
    return index >= 0 && index < m_parts.size() ? m_parts[index]->text() : QString();
}

void StatusBar::setPartText(int index, const QString& text)
{
    if (index >= 0 && index < m_parts.size())
        m_parts[index]->setText(text);
}

} // namespace ui
