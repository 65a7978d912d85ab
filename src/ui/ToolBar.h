#pragma once

#include <QToolBar>

namespace ui {

// A toolbar of text buttons and separators. Every slot, separators included,
// has a 0-based index in the order it was added; clicked() passes it.
class ToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);

    int addButton(const QString& caption, const QString& tooltip = {});
    int addSeparatorSlot();
    int slotCount() const;

    QString caption(int index) const;
    // The tooltip shown; empty, and none is shown, when none was given.
    QString tooltip(int index) const;
    bool isSeparator(int index) const;

    void setButtonDisabled(int index, bool disabled);
    bool isButtonDisabled(int index) const;
    void setButtonChecked(int index, bool checked);
    bool isButtonChecked(int index) const;

    // The widget that shows slot `index`, for tests that click it like a user.
    QWidget* slotWidget(int index) const;

signals:
    void clicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The action of button `index`; nullptr for a separator or an index out of range.
    QAction* buttonAt(int index) const;

    QList<QAction*> m_slots;
};

} // namespace ui
