#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QQueue>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>

namespace ui::Dialogs {

namespace {

struct ScriptedInput
{
    bool ok = true;
    QString text;
};

// Boxes are shown from the GUI thread only, so plain file-level state will do.
struct State
{
    bool testMode = false;
    QQueue<Answer> answers;
    QQueue<ScriptedInput> inputs;
    QVector<Shown> shown;
};

State& state()
{
    static State s;
    return s;
}

// The code packs the buttons into its low bits and the icon into the next ones.
constexpr int kButtonsMask = 0x0F;
constexpr int kYesNoCancelButtons = 3;
constexpr int kYesNoButtons = 4;
constexpr int kIconMask = 0x70;

// Beside its words a title bar holds the window's icon and its three buttons.
constexpr int kTitleBarRoom = 150;
// Text measured in fractions of a pixel may need one more to stay on its line.
constexpr int kRoundingRoom = 4;

int buttonsOf(int code)
{
    return code & kButtonsMask;
}

Answer defaultAnswerOf(int code)
{
    switch (buttonsOf(code)) {
    case kYesNoCancelButtons:
        return Yes;
    case kYesNoButtons:
        return (code & DefaultNo) ? No : Yes;
    default:
        return Ok;
    }
}

Answer scriptedAnswer(int code, Answer scripted)
{
    switch (buttonsOf(code)) {
    case kYesNoCancelButtons:
        return scripted == No || scripted == Cancel ? scripted : Yes;
    case kYesNoButtons:
        return scripted == No || scripted == Cancel ? No : Yes;
    default:
        return Ok;
    }
}

QMessageBox::Icon iconOf(int code)
{
    switch (code & kIconMask) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString titleOrDefault(const QString& title)
{
    return title.isEmpty() ? defaultTitle() : title;
}

// The most QMessageBox ever makes of its width on `box`'s screen.
int widestBox(const QWidget& box)
{
    const int screenWidth = box.screen()->availableGeometry().width();
    return screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
}

// What a window manager's title bar needs to show `title` whole.
int titleBarWidth(const QWidget& box, const QString& title)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    return qMin(QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarRoom, widestBox(box));
}

// A box sizes itself to its texts, and leaves its title 50 pixels, while a
// window manager's title bar also holds an icon and three buttons: a short
// box showed "V…". Its note (a folder, a file) wraps even inside a path. Both
// get the width they need, up to the most QMessageBox ever takes; details
// scroll sideways instead of wrapping.
void widen(QMessageBox& box, const QString& title, const QString& note)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int widest = widestBox(box);
    grid->addItem(new QSpacerItem(titleBarWidth(box, title), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());

    auto* noteLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (noteLabel && grid->indexOf(noteLabel) >= 0) {
        const QFontMetrics metrics(noteLabel->font());
        int noteWidth = 0;
        for (const QString& line : note.split(QLatin1Char('\n')))
            noteWidth = qMax(noteWidth, metrics.horizontalAdvance(line));
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(grid->indexOf(noteLabel), &row, &column, &rowSpan, &columnSpan);
        const QMargins margins = noteLabel->contentsMargins();
        const int labelWidth =
            noteWidth + margins.left() + margins.right() + 2 * noteLabel->margin() + kRoundingRoom;
        grid->addItem(new QSpacerItem(qMin(labelWidth, widest - grid->contentsMargins().left() -
                                                           grid->contentsMargins().right()),
                                      0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), column, 1, columnSpan);
    }
    if (auto* details = box.findChild<QTextEdit*>())
        details->setLineWrapMode(QTextEdit::NoWrap);
}

} // namespace

QString defaultTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Vandrel") : name;
}

Answer message(QWidget* parent, const QString& text, int code, const QString& title,
               const QString& details, const QString& note)
{
    State& s = state();
    const QString shownTitle = titleOrDefault(title);
    const Answer defaultAnswer = defaultAnswerOf(code);
    s.shown.append({text, shownTitle, code & ~DefaultNo, defaultAnswer, false, details, note});

    if (s.testMode)
        return scriptedAnswer(code, s.answers.isEmpty() ? Yes : s.answers.dequeue());

    QMessageBox box(iconOf(code), shownTitle, text, QMessageBox::NoButton, parent);
    box.setDetailedText(details);
    box.setInformativeText(note);
    widen(box, shownTitle, note);
    if (buttonsOf(code) != kYesNoButtons && buttonsOf(code) != kYesNoCancelButtons) {
        QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    // Esc answers the least harmful choice: Cancel where there is one, else No.
    QPushButton* cancel = buttonsOf(code) == kYesNoCancelButtons
                              ? box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole)
                              : nullptr;
    box.setDefaultButton(defaultAnswer == No ? no : yes);
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Yes;
    return box.clickedButton() == no || !cancel ? No : Cancel;
}

namespace {

// A scripted input in test mode; false when the user would have cancelled.
bool takeScripted(QString& text)
{
    State& s = state();
    const ScriptedInput scripted = s.inputs.isEmpty() ? ScriptedInput{} : s.inputs.dequeue();
    text = scripted.ok ? scripted.text : QString();
    return scripted.ok;
}

} // namespace

bool input(QWidget* parent, const QString& prompt, const QString& title, QString& text)
{
    State& s = state();
    const QString shownTitle = titleOrDefault(title);
    s.shown.append({prompt, shownTitle, 0, Ok, true, {}, {}});

    if (s.testMode)
        return takeScripted(text);

    QInputDialog box(parent);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(shownTitle);
    box.setLabelText(prompt);
    box.setTextValue({});
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    // The box's layout sets its size: the text field carries the width.
    if (auto* field = box.findChild<QLineEdit*>()) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(titleBarWidth(box, shownTitle) - margins.left() - margins.right());
    }
    const bool ok = box.exec() == QDialog::Accepted;
    // A cancelled box leaves no half-typed text behind.
    text = ok ? box.textValue() : QString();
    return ok;
}

bool saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                  const QString& filter, QString& path)
{
    State& s = state();
    s.shown.append({title, titleOrDefault(title), 0, Ok, true, {}, {}});
    if (s.testMode)
        return takeScripted(path) && !path.isEmpty();
    path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    return !path.isEmpty();
}

bool openFileName(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    State& s = state();
    s.shown.append({title, titleOrDefault(title), 0, Ok, true, {}, {}});
    if (s.testMode)
        return takeScripted(path) && !path.isEmpty();
    path = QFileDialog::getOpenFileName(parent, title, {}, filter);
    return !path.isEmpty();
}

bool choosePrinter(QWidget* parent, QPrinter& printer)
{
    State& s = state();
    const QString title = QStringLiteral("打印");
    s.shown.append({title, title, 0, Ok, true, {}, {}});
    if (s.testMode) {
        QString file;
        if (!takeScripted(file) || file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

void setTestMode(bool on)
{
    State& s = state();
    s.testMode = on;
    if (!on) {
        s.answers.clear();
        s.inputs.clear();
    }
}

void setNextAnswer(Answer answer)
{
    state().answers.enqueue(answer);
}

void setNextInput(bool ok, const QString& text)
{
    state().inputs.enqueue({ok, text});
}

QVector<Shown> shown()
{
    return state().shown;
}

void clearShown()
{
    state().shown.clear();
}

} // namespace ui::Dialogs
