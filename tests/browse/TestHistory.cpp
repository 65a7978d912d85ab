/*
 * Plays scripted steps on a browsing history and compares which entries it handed out, what each
 * walk answered, which entries remain and which directions are offered. A walk calls back into the
 * test, which stands in for the window: it reports the entry as shown, gone or failed, may correct
 * its record number, and visits a shown entry in the same history while the walk is still running.
 * The script's sets of gone, failing and moved entries decide those reports, so a step that fills
 * them must come before the walk it affects. A separate test fills the history beyond its capacity
 * and walks back to the oldest entry.
 */
#include "History.h"

#include <QObject>
#include <QTest>
#include <map>
#include <set>

namespace {

// "w3" is record 3 of catalogue "w", holding the name "3"; "w5=3" the same
// name at record 5.
History::Entry entryOf(const QString& token)
{
    // The alias is a single character, so everything after it is the record, with an optional name
    // behind "=". "w5=3" gives alias "w", record 5, name "3".
    const QString alias = token.left(1);
    const QString rest = token.mid(1);
    const QString record = rest.section(QLatin1Char('='), 0, 0);
    const QString name =
        rest.contains(QLatin1Char('=')) ? rest.section(QLatin1Char('='), 1) : record;
    return {alias.toStdString(), record.toInt(), "类", name.toStdString()};
}

// The reverse of entryOf: the name is written only where it differs from the record number, so
// record 5 with name "3" becomes "w5=3" and record 3 with that name plain "w3".
QString tokenOf(const History::Entry& entry)
{
    QString token = QString::fromStdString(entry.alias) + QString::number(entry.record);
    if (QString::fromStdString(entry.name) != QString::number(entry.record))
        token += QLatin1Char('=') + QString::fromStdString(entry.name);
    return token;
}

// The entries, the current one in brackets.
QString listing(const History& history)
{
    QStringList tokens;
    for (int i = 0; i < static_cast<int>(history.entries().size()); ++i) {
        const QString token = tokenOf(history.entries()[i]);
        // An empty history yields an empty string, with no brackets.
        tokens << (i == history.currentIndex() ? '[' + token + ']' : token);
    }
    return tokens.join(QLatin1Char(' '));
}

} // namespace

class TestHistory final : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void keepsTheLastHundred();
};

void TestHistory::walk_data()
{
    // Steps, separated by ';':
    //   v TOKEN    the entry is shown (a click, a search, a step, a hit opened)
    //   n TOKEN    a copy is made: it comes next
    //   b, f       后退 and 前进 while the window shows the current entry
    //   B          后退 while it shows none (after a switch)
    //   gone TOKEN no record holds that entry any more
    //   fail ALIAS that catalogue can't be opened
    //   move TOKEN R   the entry is now at record R
    QTest::addColumn<QString>("steps");
    // Includes entries that turned out gone or failed, each written as it was before its record
    // was corrected.
    QTest::addColumn<QString>("shown");    // what each walk handed to be shown
    QTest::addColumn<QString>("walks");    // what each walk answered
    QTest::addColumn<QString>("expected"); // the entries, current in brackets
    QTest::addColumn<QString>("offered");  // back, forward: "back forward"

    QTest::newRow("visits in order") << "v a1; v a2; v a3"
                                     << ""
                                     << ""
                                     << "a1 a2 [a3]"
                                     << "back";
    QTest::newRow("the entry shown again is no step") << "v a1; v a1; v a2; v a2"
                                                      << ""
                                                      << ""
                                                      << "a1 [a2]"
                                                      << "back";
    // Both tokens have catalogue "w" and name "3". The entry is recognised by these and not by its
    // record, and the one kept takes the newer record, 4.
    QTest::newRow("an entry that moved, shown again, is no step") << "v w3; v w4=3"
                                                                  << ""
                                                                  << ""
                                                                  << "[w4=3]"
                                                                  << "";
    QTest::newRow("nothing shown yet") << "b; f"
                                       << ""
                                       << "no no"
                                       << ""
                                       << "";
    QTest::newRow("back twice, forward once") << "v a1; v s2; v a3; b; b; f"
                                              << "s2 a1 s2"
                                              << "yes yes yes"
                                              << "a1 [s2] a3"
                                              << "back forward";
    // The first and last walks have nowhere to go: they answer no without handing out an entry, so
    // only a1 appears as shown.
    QTest::newRow("at either end nothing happens") << "v a1; v a2; f; b; b"
                                                   << "a1"
                                                   << "no yes no"
                                                   << "[a1] a2"
                                                   << "forward";
    // Two steps back make a1 current; the visit to s7 then discards a2 and a3, which lay ahead.
    QTest::newRow("a new entry after going back drops the forward part")
        << "v a1; v a2; v a3; b; b; v s7"
        << "a2 a1"
        << "yes yes"
        << "a1 [s7]"
        << "back";
    // With nothing shown, going back offers the current entry, a2, before any older one. The
    // second step back then moves to a1.
    QTest::newRow("back with nothing shown goes to the current entry") << "v a1; v a2; B; b"
                                                                       << "a2 a1"
                                                                       << "yes yes"
                                                                       << "[a1] a2"
                                                                       << "forward";
    // A single walk tries w3, w2 and a1 in turn, so three entries are handed out for one answer.
    // Both deleted ones leave the list.
    QTest::newRow("deleted entries are passed over and dropped")
        << "v a1; v w2; v w3; v a4; gone w2; gone w3; b"
        << "w3 w2 a1"
        << "yes"
        << "[a1] a4"
        << "forward";
    // w2 still exists on the way back and is shown then. It is deleted only before the step
    // forward, which tries it, drops it and goes on to a3.
    QTest::newRow("deleted entries ahead too") << "v a1; v w2; v a3; b; b; gone w2; f"
                                               << "w2 a1 w2 a3"
                                               << "yes yes yes"
                                               << "a1 [a3]"
                                               << "back";
    // Dropping w1 empties the backward side, so the walk answers no and back is no longer offered.
    QTest::newRow("nothing left that way: the current entry stays") << "v w1; v a2; gone w1; b"
                                                                    << "w1"
                                                                    << "no"
                                                                    << "[a2]"
                                                                    << "";
    // Once w2 is dropped, the two a1 entries are neighbours and become one. The older a1 is not
    // handed out, since it is already on show, and the walk answers no.
    QTest::newRow("the entry shown, met again past a deleted one, is no step")
        << "v a1; v w2; v a1; gone w2; b"
        << "w2"
        << "no"
        << "[a1]"
        << "";
    // The current entry is tried first, found gone and dropped; the same walk then goes on to a1.
    QTest::newRow("the current entry itself deleted, with nothing shown")
        << "v a1; v w2; gone w2; B"
        << "w2 a1"
        << "yes"
        << "[a1]"
        << "";
    // Unlike a deleted entry, one that can't be opened is kept: s1 stays in the list and back is
    // still offered.
    QTest::newRow("a catalogue that can't be opened stops the walk") << "v s1; v a2; fail s; b"
                                                                     << "s1"
                                                                     << "no"
                                                                     << "s1 [a2]"
                                                                     << "back";
    // The walk hands out w3, the callback sets its record to 5, and the list keeps the corrected
    // entry as w5=3.
    QTest::newRow("a moved entry is shown at its new record") << "v w3; v a1; move w3 5; b"
                                                              << "w3"
                                                              << "yes"
                                                              << "[w5=3] a1"
                                                              << "forward";
    // After the step back a2 lies ahead. The copy takes its place, so forward leads to w9 and a2
    // is gone.
    QTest::newRow("a copy comes next, the entry shown stays current") << "v a1; v a2; b; n w9; f"
                                                                      << "a1 w9"
                                                                      << "yes yes"
                                                                      << "a1 [w9]"
                                                                      << "back";
    // Adding a copy leaves a1 current, which is why forward is offered here and back is not.
    QTest::newRow("a copy of the newest entry") << "v a1; n w9"
                                                << ""
                                                << ""
                                                << "[a1] w9"
                                                << "forward";
}

void TestHistory::walk()
{
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    QFETCH(QString, walks);
    QFETCH(QString, expected);
    QFETCH(QString, offered);

    History history;
    bool atCurrent = true;
    // Keyed without the record number, because that may change while the entry stays the same:
    // "w3" and "w5=3" both have the key "w3".
    std::set<QString> gone;         // alias + name
    std::set<QString> failing;      // aliases
    std::map<QString, int> movedTo; // alias + name -> record
    QStringList handed;
    QStringList answers;
    // The entry comes by reference, so a record corrected here reaches the history that is
    // walking.
    const auto show = [&](History::Entry& entry) {
        const QString alias = QString::fromStdString(entry.alias);
        const QString key = alias + QString::fromStdString(entry.name);
        // Noted before the outcome is known and before the record is corrected, so that failed and
        // deleted entries are listed too.
        handed << tokenOf(entry);
        if (failing.count(alias))
            return History::Outcome::Failed;
        if (gone.count(key))
            return History::Outcome::Gone;
        // The correction must precede the visit below, which would otherwise pass on the old
        // record number.
        if (const auto moved = movedTo.find(key); moved != movedTo.end())
            entry.record = moved->second;
        // Shown as the window shows it: a visit, which a walk must not count.
        history.visit(entry);
        return History::Outcome::Shown;
    };
    for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Removes the blank left after each ';', without which the first word would be empty.
        const QStringList words = step.simplified().split(QLatin1Char(' '));
        const QString& verb = words[0];
        if (verb == "v") {
            history.visit(entryOf(words[1]));
            atCurrent = true;
        } else if (verb == "n") {
            history.putNext(entryOf(words[1]));
        } else if (verb == "b" || verb == "B" || verb == "f") {
            // Must be set before the walk, which takes it as an argument.
            if (verb == "B")
                atCurrent = false;
            const bool walked = history.go(verb == "f" ? 1 : -1, atCurrent, show);
            answers << (walked ? "yes" : "no");
            // A walk that succeeds has put its entry on show. One that fails changes nothing, so
            // after a failed B the window still shows no entry.
            atCurrent = atCurrent || walked;
        } else if (verb == "gone") {
            const History::Entry entry = entryOf(words[1]);
            gone.insert(QString::fromStdString(entry.alias + entry.name));
        } else if (verb == "fail") {
            failing.insert(words[1]);
        } else if (verb == "move") {
            const History::Entry entry = entryOf(words[1]);
            movedTo[QString::fromStdString(entry.alias + entry.name)] = words[2].toInt();
        } else {
            // A misspelt verb fails its row instead of being passed over.
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    QCOMPARE(handed.join(QLatin1Char(' ')), shown);
    QCOMPARE(answers.join(QLatin1Char(' ')), walks);
    QCOMPARE(listing(history), expected);
    QStringList can;
    // Takes the same flag as the walk, since with nothing shown the current entry itself is a
    // place to go back to.
    if (history.canGoBack(atCurrent))
        can << "back";
    if (history.canGoForward())
        can << "forward";
    QCOMPARE(can.join(QLatin1Char(' ')), offered);
}

void TestHistory::keepsTheLastHundred()
{
    History history;
    // Each record has a name of its own, so no visit is taken for a repeat. The five beyond
    // capacity push out records 1 to 5, which leaves 6 in front.
    for (int record = 1; record <= History::capacity + 5; ++record)
        history.visit({"data", record, "类", std::to_string(record)});
    QCOMPARE(int(history.entries().size()), History::capacity);
    QCOMPARE(history.entries().front().record, 6);
    QCOMPARE(history.currentIndex(), History::capacity - 1);

    // A copy made at the hundredth keeps the one shown current, a place down.
    history.putNext({"wdsj", 1, "类", "1"});
    QCOMPARE(int(history.entries().size()), History::capacity);
    QCOMPARE(history.entries().front().record, 7);
    // Room for the copy is made by dropping record 6 from the front. The current entry moves down
    // one index but is still the last one visited.
    QCOMPARE(history.current()->record, History::capacity + 5);
    QVERIFY(history.canGoForward());

    // Walked back all the way, the oldest kept is the last step.
    int steps = 0;
    // This callback makes no visit, so the walk has to move the current position by itself.
    const auto show = [](History::Entry&) { return History::Outcome::Shown; };
    while (history.go(-1, true, show))
        ++steps;
    // The copy is last and the current entry just before it, at index capacity - 2. That many
    // steps lead to index 0: 98 for a capacity of 100. The next walk answers no and ends the loop.
    QCOMPARE(steps, History::capacity - 2);
    QCOMPARE(history.current()->record, 7);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "TestHistory.moc"
