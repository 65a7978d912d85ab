#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// Vandrel信息: the version, the size of the supplied database files, their
// entry counts and update times, filled once when the window is created.
// They are shown when the working directory holds slxt.ini; version, counts
// and times are read from `informationFile`, the program's own copy, which an
// upgrade replaces while the working directory's stays as it was first
// copied. Without that file they are read from the working directory's.
class SystemInfoWindow final : public QWidget
{
    Q_OBJECT

public:
    SystemInfoWindow(const QString& informationFile, QWidget* owner);

    // The created event: fills the value labels.
    void onCreated();

    // The size shown for files totalling `bytes`: whole kilobytes, then "KB".
    static QString sizeText(std::uint64_t bytes);

private:
    QString m_informationFile;
    QLabel* m_values[19] = {}; // by label number, 标签7 .. 标签18
};
