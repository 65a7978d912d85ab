// Writes the program's icon into an icon theme tree for installation:
// OUT/hicolor/NxN/apps/NAME.png for each size the desktop asks for.
#include "Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write-icons OUT NAME\n");
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(folder) ||
            !ui::Pictures::programIconAt(size).save(folder + QLatin1Char('/') + name + ".png")) {
            std::fprintf(stderr, "write-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
