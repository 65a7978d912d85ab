#include "StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ui {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // Parts keep their widths; whatever room is left stays empty on the right.
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int StatusBar::addPart(int width, const QString& text)
{
    auto* part = new QLabel(text, this);
    part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Status texts come from data and must never be read as markup.
    part->setTextFormat(Qt::PlainText);
    part->setFixedWidth(width);
    m_layout->insertWidget(m_parts.size(), part);
    m_parts.append(part);
    return m_parts.size() - 1;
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
