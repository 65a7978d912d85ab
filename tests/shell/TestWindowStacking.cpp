#include "MainWindowHarness.h"
#include "PictureButton.h"
#include "PrivateSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace harness;

namespace {

// Runs `command` as a child, its output thrown away.
pid_t spawn(const std::vector<std::string>& command)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool hasWindowManager()
{
    FILE* answer = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
    if (!answer)
        return false;
    char line[256] = {};
    const bool found = fgets(line, sizeof line, answer) && std::strstr(line, "window id");
    pclose(answer);
    return found;
}

// A virtual X display run by a real window manager, which decides, as on a
// user's desktop, what stands above what and which window has the keyboard.
// Made before the application, which then connects to it.
class Desktop
{
public:
    Desktop()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            m_problem = QStringLiteral("no pipe for Xvfb");
            return;
        }
        fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
        // The server picks a free display and writes its number.
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                          "1600x1200x24", "-nolisten", "tcp"});
        close(pipeEnds[1]);
        std::string display;
        pollfd wait{pipeEnds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(pipeEnds[0]);
        if (display.empty()) {
            m_problem = QStringLiteral("Xvfb did not start");
            return;
        }
        setenv("DISPLAY", (':' + display).c_str(), 1);
        m_manager = spawn({"openbox", "--sm-disable"});
        for (int tries = 0; tries < 100 && !hasWindowManager(); ++tries) {
            if (waitpid(m_manager, nullptr, WNOHANG) == m_manager) {
                m_manager = -1; // ended already: missing, or no display to manage
                break;
            }
            usleep(100'000);
        }
        if (!hasWindowManager())
            m_problem = QStringLiteral("the window manager openbox did not start");
    }

    ~Desktop()
    {
        for (pid_t child : {m_manager, m_server}) {
            if (child > 0) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
        }
    }

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Empty when the display and its window manager run; else why not.
    const QString& problem() const { return m_problem; }

private:
    pid_t m_server = -1;
    pid_t m_manager = -1;
    QString m_problem;
};

// The window ids xprop prints for `property` (of the root window when `window`
// is 0), in its order.
QList<WId> windowIds(const QString& property, WId window = 0)
{
    QProcess xprop;
    const QStringList on =
        window ? QStringList{"-id", QString::number(window)} : QStringList{"-root"};
    xprop.start(QStringLiteral("xprop"), on + QStringList{"-notype", property});
    xprop.waitForFinished(5000);
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    const QString listed = text.section(QLatin1Char('#'), 1);
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(listed))
        ids << match.captured().toULongLong(nullptr, 16);
    return ids;
}

WId activeWindow()
{
    return windowIds(QStringLiteral("_NET_ACTIVE_WINDOW")).value(0);
}

// Whether the window manager stacks `upper` above `lower`.
bool stacksAbove(QWidget* upper, QWidget* lower)
{
    // Bottom first.
    const QList<WId> order = windowIds(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    const qsizetype up = order.indexOf(upper->winId());
    const qsizetype down = order.indexOf(lower->winId());
    return up >= 0 && down >= 0 && up > down;
}

// `window` has the keyboard, for the window manager and for Qt.
bool hasKeys(QWidget* window)
{
    return QTest::qWaitFor([&] {
        return activeWindow() == window->winId() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    });
}

// A click of the real mouse: the window manager sees it as a user's. (Not
// --sync: that waits for a move that never comes when the pointer is there.)
void realClick(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()),
                                                  QString::number(at.y()), "click", "1"});
}

// Keys pressed on the real keyboard, into the window that has it.
void realKeys(const QStringList& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "--delay", "50"} + keys);
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool startAll(MainWindowHarness& h)
{
    const Entries recipes = {
        {"减脂轻身", "菠菜豆腐汤", "菠菜200克，豆腐1块。", "同煮。", "佐餐。", "清淡。"},
        {"减脂轻身", "菠菜拌木耳", "菠菜200克、木耳50克。", "拌匀。", "佐餐。", "清淡。"},
    };
    const Entries foods = {{"蔬菜类", "山药", "热量低。", "性平。", "无。", "煮粥。"}};
    return h.isValid() && h.makeCatalogue("data", recipes) && h.makeCatalogue("swsj", foods) &&
           h.makeCatalogue("slys", {}) && h.makeCatalogue("wdsj", {}) &&
           h.makeCatalogue("xksj", {{"菠菜", "豆腐", "焯水即可。"}}) && h.start() &&
           hasKeys(&h.window());
}

} // namespace

class TestWindowStacking final : public QObject
{
    Q_OBJECT

public:
    explicit TestWindowStacking(const Desktop& desktop) : m_desktop(desktop) {}

private slots:
    void initTestCase();
    void staysAboveTheMainWindow_data();
    void staysAboveTheMainWindow();
    void searchWindowKeepsTheKeyboard();

private:
    const Desktop& m_desktop;
};

void TestWindowStacking::initTestCase()
{
    if (!m_desktop.problem().isEmpty())
        QSKIP(qPrintable(m_desktop.problem() + QStringLiteral(": nothing to stack windows")));
    // The search window opens in the middle of the screen at its first size.
    QStandardPaths::setTestModeEnabled(true);
    fixture::usePrivateSettings();
    QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel")).clear();
}

void TestWindowStacking::staysAboveTheMainWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");

    QTest::newRow("食物相克") << "食物相克查询"
                              << "IncompatibilityWindow";
    QTest::newRow("打印浏览") << "打印输出"
                              << "PrintPreviewWindow";
    QTest::newRow("全文查询") << "全文查询"
                              << "FindWindow";
}

void TestWindowStacking::staysAboveTheMainWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, window);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QWidget* main = &h.window();
    h.chooseMenuItem(command);
    QWidget* secondary = topLevel(window);
    QVERIFY(secondary);
    QVERIFY(hasKeys(secondary));
    QCOMPARE(windowIds(QStringLiteral("WM_TRANSIENT_FOR"), secondary->winId()),
             QList<WId>{main->winId()});

    // Over the main window, beside its navigation bar.
    QRect navigation;
    for (int k = 1; k <= 4; ++k) {
        const QWidget* button = h.controls().navButtons[k];
        navigation |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    secondary->move(navigation.right() + 20, main->geometry().top() + 40);
    QVERIFY(QTest::qWaitFor([&] { return !secondary->frameGeometry().intersects(navigation); }));

    // A click on 家庭食疗食物 gives the main window the keyboard and leaves the
    // window above it.
    realClick(h.controls().navButtons[2]);
    QVERIFY(QTest::qWaitFor([&] { return h.state.openCatalogue == "swsj"; }));
    QVERIFY(hasKeys(main));
    QVERIFY(stacksAbove(secondary, main));
}

void TestWindowStacking::searchWindowKeepsTheKeyboard()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    h.chooseMenuItem(QStringLiteral("全文查询"));
    QWidget* find = topLevel(QStringLiteral("FindWindow"));
    QVERIFY(find);
    QVERIFY(hasKeys(find));
    find->findChild<QLineEdit*>(QStringLiteral("queryBox"))->setText(QStringLiteral("菠菜"));
    const auto* count = find->findChild<QLabel*>(QStringLiteral("countLabel"));
    QVERIFY(QTest::qWaitFor([&] { return count->text() == "共找到3条。"; }));

    // Enter opens the hit selected, Down then Enter the next one, the window
    // keeping the keyboard and its place above the main window all the way.
    realKeys({"Return"});
    QVERIFY(QTest::qWaitFor([&] { return h.recipePanel().value(0) == "菠菜豆腐汤"; }));
    QVERIFY(hasKeys(find));
    QVERIFY(stacksAbove(find, &h.window()));

    realKeys({"Down", "Return"});
    QVERIFY(QTest::qWaitFor([&] { return h.recipePanel().value(0) == "菠菜拌木耳"; }));
    QVERIFY(hasKeys(find));
    QVERIFY(stacksAbove(find, &h.window()));

    // A pair opens in the 食物相克 window, which leaves the keyboard there too.
    realKeys({"Down", "Return"});
    QVERIFY(QTest::qWaitFor([] { return topLevel(QStringLiteral("IncompatibilityWindow")); }));
    QWidget* pair = topLevel(QStringLiteral("IncompatibilityWindow"));
    QVERIFY(QTest::qWaitForWindowExposed(pair));
    QCOMPARE(pair->findChild<QLineEdit*>(QStringLiteral("编辑框2"))->text(), "菠菜");
    QVERIFY(hasKeys(find));
    QVERIFY(stacksAbove(pair, &h.window()));
}

int main(int argc, char** argv)
{
    const Desktop desktop;
    // Without a display the tests say why they skip; the application still
    // needs a platform to start on.
    if (!desktop.problem().isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestWindowStacking test(desktop);
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowStacking.moc"
