#pragma once

#include <QVector>
#include <QWidget>

class QLabel;

namespace ui {

// A status bar divided into parts of fixed widths, addressed by 0-based index.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    int addPart(int width, const QString& text = {});
    int partCount() const;
    QString partText(int index) const;
    void setPartText(int index, const QString& text);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVector<QLabel*> m_parts;
};

} // namespace ui
