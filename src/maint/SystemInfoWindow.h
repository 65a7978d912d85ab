#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// Vandrel信息: the version, the size of the supplied database files, their
// entry counts and update times, filled once when the window is created.
// Version, counts and times come from slxt.ini in the working directory.
class SystemInfoWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit SystemInfoWindow(QWidget* owner);

    // The created event: fills the value labels.
    void onCreated();

    // The size shown for files totalling `bytes`: whole kilobytes, then "KB".
    static QString sizeText(std::uint64_t bytes);

private:
    QLabel* m_values[19] = {}; // by label number, 标签7 .. 标签18
};
