#include "Zoom.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QSettings>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace ui {

namespace {

// Where a box keeps the font it had before it followed the size.
constexpr char baseFontProperty[] = "zoomBaseFont";
// One notch of a mouse wheel; a touchpad sends parts of one.
constexpr int notch = 120;

QSettings settings()
{
    return QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
}

QFont scaled(const QFont& base, int percent, int pixelLimit)
{
    QFont font = base;
    if (base.pixelSize() > 0)
        font.setPixelSize(
            std::max(1, std::min(static_cast<int>(std::lround(base.pixelSize() * percent / 100.0)),
                                 pixelLimit)));
    else
        font.setPointSizeF(std::max(1.0, base.pointSizeF() * percent / 100.0));
    return font;
}

// The largest pixel size at which a line of Chinese text, about one pixel
// size tall, stands whole in the one-line box; never less than the size it
// was laid out with.
int pixelLimitOf(const QLineEdit& box, const QFont& base)
{
    constexpr int verticalMargins = 2; // QLineEdit keeps one pixel above and below the text
    const int frame =
        box.hasFrame() ? 2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const int room = box.height() - frame - verticalMargins - box.textMargins().top() -
                     box.textMargins().bottom();
    return std::max(base.pixelSize(), room);
}

} // namespace

Zoom::Zoom(QObject* parent) : QObject(parent) {}

void Zoom::setPercent(int percent)
{
    const auto nearest = std::min_element(steps.begin(), steps.end(), [percent](int a, int b) {
        return std::abs(a - percent) < std::abs(b - percent);
    });
    if (*nearest == m_percent)
        return;
    m_percent = *nearest;
    if (!m_key.isEmpty())
        settings().setValue(m_key, m_percent);
    emit changed(m_percent);
}

void Zoom::zoomIn()
{
    const auto next = std::upper_bound(steps.begin(), steps.end(), m_percent);
    if (next != steps.end())
        setPercent(*next);
}

void Zoom::zoomOut()
{
    const auto at = std::lower_bound(steps.begin(), steps.end(), m_percent);
    if (at != steps.begin())
        setPercent(*(at - 1));
}

void Zoom::apply(QWidget* box)
{
    if (box->property(baseFontProperty).isValid())
        return;
    box->setProperty(baseFontProperty, box->font());
    connect(this, &Zoom::changed, box, [this, box] { resize(box); });
    box->installEventFilter(this);
    // A scrolling box gets the wheel on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        area->viewport()->installEventFilter(this);
    resize(box);
}

void Zoom::resize(QWidget* box) const
{
    const QFont base = box->property(baseFontProperty).value<QFont>();
    int pixelLimit = INT_MAX;
    if (const auto* line = qobject_cast<const QLineEdit*>(box); line && base.pixelSize() > 0)
        pixelLimit = pixelLimitOf(*line, base);
    box->setFont(scaled(base, m_percent, pixelLimit));
}

void Zoom::keepAcrossStarts(const QString& key)
{
    m_key = key;
    bool isNumber = false;
    int kept = settings().value(key, standard).toInt(&isNumber);
    if (!isNumber)
        kept = standard;
    if (kept == m_percent)
        return;
    m_key.clear(); // what is read back needs no writing
    setPercent(kept);
    m_key = key;
}

bool Zoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return QObject::eventFilter(watched, event);
    const int delta =
        wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    // A turn the other way starts afresh.
    if ((delta > 0) != (m_wheel > 0))
        m_wheel = 0;
    m_wheel += delta;
    for (; m_wheel >= notch; m_wheel -= notch)
        zoomIn();
    for (; m_wheel <= -notch; m_wheel += notch)
        zoomOut();
    // Not the box's own zoom, which would size this box alone.
    return true;
}

} // namespace ui
