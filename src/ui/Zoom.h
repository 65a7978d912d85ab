#pragma once

#include <QObject>
#include <QString>
#include <array>

class QWidget;

namespace ui {

// The size of the text in the program's reading boxes, as a share of the size
// they were laid out for: one size for every box that follows it, in any
// window. A box given to apply() takes the size at once and whenever it
// changes, and Ctrl+wheel over it makes the text larger or smaller. The boxes
// keep their places and sizes; a text that no longer fits scrolls. A
// one-line box, which can't scroll down, grows its text only as far as its
// height holds it.
class Zoom final : public QObject
{
    Q_OBJECT

public:
    // The sizes offered, in percent, smallest first.
    static constexpr std::array<int, 13> steps{50,  67,  75,  80,  90,  100, 110,
                                               125, 150, 175, 200, 250, 300};
    static constexpr int standard = 100;

    explicit Zoom(QObject* parent = nullptr);

    int percent() const { return m_percent; }
    // The nearest step to `percent`, within the smallest and the largest.
    void setPercent(int percent);
    void zoomIn();
    void zoomOut();
    void reset() { setPercent(standard); }
    bool canZoomIn() const { return m_percent < steps.back(); }
    bool canZoomOut() const { return m_percent > steps.front(); }

    // The text of `box` follows the size from now on; its font now counts as
    // 100%. Applying it again to the same box changes nothing.
    void apply(QWidget* box);

    // Brings back the size the user chose in an earlier run, and keeps every
    // change for the next one, under `key` of the user's settings.
    void keepAcrossStarts(const QString& key = QStringLiteral("TextSize/percent"));

signals:
    void changed(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resize(QWidget* box) const;

    int m_percent = standard;
    int m_wheel = 0; // the part of a wheel turn not acted on yet
    QString m_key;   // where the size is kept; empty: not kept
};

} // namespace ui
