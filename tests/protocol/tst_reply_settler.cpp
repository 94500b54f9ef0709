/*
 * Checks ReplySettler, which feeds arriving bytes through a ReplyAssembler and matches the
 * finished replies against what was sent: a command owes an answer and a status request owes a
 * report. The caller drains next() after each arrival and calls expire() at each deadline,
 * receiving settlements that name the debt they paid, or the link's loss. play drives this on a
 * fake millisecond clock and prints every settlement as text. The last two tests check that an
 * answer carries the control and value of its command along with pending-change notices, and that
 * reset drops every debt but leaves half a reply in the assembler.
 */
#include "protocol/reply_settler.h"

#include <QStringList>
#include <QTest>

using veskar::PendingChanges;
using veskar::ReplyAssembler;
using veskar::ReplySettler;
using veskar::Settlement;

namespace {

// A report as the device sends it, "|" for each CR LF.
const QString Report = QStringLiteral("VESKAR24 status| d12>  to   a3|in  d1 gain= -3|OK|");

// The parameter is taken by value because replace edits it in place.
std::string bytesOf(QString text) {
    return text.replace(u'|', QStringLiteral("\r\n")).toStdString();
}

// Plays "TIME WHAT" steps on a fake clock, in milliseconds. WHAT: "send" a
// command, "change ITEM" a command that changes that control, "status" sent,
// "got TEXT" bytes from the device ("|" for CR LF). Gives every record in the
// order the settler gave it, stamped with the time it came: "answered N"
// (the command's serial), "report N whole" (or "cut"), "no report N",
// "overflow", "lost"; and "no loss" when the device was never lost.
QStringList play(const QStringList& steps) {
    // The settler is built over this assembler, which the test can still inspect and clear
    // directly.
    ReplyAssembler assembler;
    ReplySettler settler(assembler);
    QStringList seen;
    bool lost = false;
    // A report counts as whole only if its text equals the full Report byte for byte and both
    // entry lines were read.
    const auto note = [&](const Settlement& settlement, std::int64_t at) {
        const auto serial = settlement.debt.serial;
        switch (settlement.kind) {
        case Settlement::Kind::Answered:
            seen << QStringLiteral("%1 answered %2").arg(at).arg(serial);
            break;
        case Settlement::Kind::Reported:
            seen << QStringLiteral("%1 report %2 %3")
                        .arg(at)
                        .arg(serial)
                        .arg(settlement.reply.text == bytesOf(Report) &&
                                     settlement.reply.entries.size() == 2
                                 ? "whole"
                                 : "cut");
            break;
        case Settlement::Kind::NoReport:
            seen << QStringLiteral("%1 no report %2").arg(at).arg(serial);
            break;
        case Settlement::Kind::Overflow:
            seen << QStringLiteral("%1 overflow").arg(at);
            break;
        case Settlement::Kind::Lost:
            seen << QStringLiteral("%1 lost").arg(at);
            // Once lost, no further step is played and no deadline is run.
            lost = true;
            break;
        }
    };
    // Every deadline that passes before `until` is looked at when it passes.
    const auto runTo = [&](std::int64_t until) {
        // Takes the earliest deadline each time; it stops when none is left, when the next one
        // lies beyond until, or when expire settles nothing.
        while (!lost) {
            const auto end = settler.deadline();
            if (!end || *end > until)
                return;
            const auto settlement = settler.expire(*end);
            if (!settlement)
                return;
            // The record is stamped at the deadline itself, so an answer that comes at 1100 still
            // shows "1000 lost".
            note(*settlement, *end);
        }
    };
    for (const QString& step : steps) {
        const std::int64_t at = step.section(u' ', 0, 0).toLongLong();
        const QString what = step.section(u' ', 1, 1);
        // Deadlines are run before the step, so a reply arriving after its deadline is already too
        // late.
        runTo(at);
        if (lost)
            break;
        if (what == QStringLiteral("send")) {
            settler.sent(at);
        } else if (what == QStringLiteral("change")) {
            // "change" sends value 1 for the given item as an operator's change.
            settler.sent(at, step.section(u' ', 2).toInt(), 1, true);
        } else if (what == QStringLiteral("status")) {
            settler.statusSent(at);
        } else if (what == QStringLiteral("got")) {
            settler.arrived(bytesOf(step.section(u' ', 2)), at);
            // One arrival can settle several debts, so next is called until it returns nothing.
            while (const auto settlement = settler.next(at))
                note(*settlement, at);
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    // After the last step every remaining deadline runs, so a debt left owed ends as a loss or a
    // missing report.
    runTo(INT64_MAX);
    if (!lost)
        seen << QStringLiteral("no loss");
    return seen;
}

QString got(std::int64_t at, const QString& text) {
    return QStringLiteral("%1 got %2").arg(at).arg(text);
}

} // namespace

class TestReplySettler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void records_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("records");

        // Split and joined.
        QTest::newRow("an answer split anywhere")
            << QStringList{"0 send", "100 got O", "200 got K", "300 got |"}
            << QStringList{"300 answered 1", "no loss"};
        // The three pieces stop three characters short of the end, so the closing "OK|" only
        // arrives at 400 and the report is whole then.
        QTest::newRow("a report cut in three, then its OK")
            << QStringList{"0 status", got(100, Report.left(12)), got(200, Report.mid(12, 20)),
                           got(300, Report.mid(32, Report.size() - 35)), "400 got OK|"}
            << QStringList{"400 report 1 whole", "no loss"};
        // Serials count from 1 in send order; one piece settles all three debts at 50.
        QTest::newRow("answers and a report joined in one piece, in send order")
            << QStringList{"0 send", "0 change 40", "0 status", got(50, "OK|OK|" + Report)}
            << QStringList{"50 answered 1", "50 answered 2", "50 report 3 whole", "no loss"};
        QTest::newRow("a report and the answer after it joined")
            << QStringList{"0 status", "10 send", got(50, Report + "OK|")}
            << QStringList{"50 report 1 whole", "50 answered 2", "no loss"};

        // Late.
        QTest::newRow("an answer late, within the second")
            << QStringList{"0 send", "950 got OK|"} << QStringList{"950 answered 1", "no loss"};
        // A command's answer is due 1000 ms after it is sent, so 1100 is past the deadline.
        QTest::newRow("an answer after the second is too late")
            << QStringList{"0 send", "1100 got OK|"} << QStringList{"1000 lost"};
        // The deadline stays with the oldest unanswered command: 0 + 1000, not 900 + 1000.
        QTest::newRow("a later command does not move the deadline")
            << QStringList{"0 send", "900 send", "1500 got OK|OK|"} << QStringList{"1000 lost"};
        QTest::newRow("a report 1.2 s after status")
            << QStringList{"0 status", got(1200, Report)}
            << QStringList{"1200 report 1 whole", "no loss"};
        // The command sent at 100 is not due until the report is in at 1200, so its answer at 1300
        // still counts.
        QTest::newRow("a click behind a slow report, answered after it")
            << QStringList{"0 status", "100 send", got(1200, Report), "1300 got OK|"}
            << QStringList{"1200 report 1 whole", "1300 answered 2", "no loss"};

        // Twice.
        QTest::newRow("an answer twice: the second settles nothing")
            << QStringList{"0 send", "100 got OK|OK|", "200 send", "300 got OK|"}
            << QStringList{"100 answered 1", "300 answered 2", "no loss"};
        QTest::newRow("a report's OK twice")
            << QStringList{"0 status", got(300, Report + "OK|"), "400 send", "450 got OK|"}
            << QStringList{"300 report 1 whole", "450 answered 2", "no loss"};
        // The OK at 60 follows the status request, so it is held rather than taken as the whole
        // status reply; the report at 1250 then settles serial 2.
        QTest::newRow("a late second answer is held, then the report comes")
            << QStringList{"0 send", "40 got OK|", "50 status", "60 got OK|", got(1250, Report)}
            << QStringList{"40 answered 1", "1250 report 2 whole", "no loss"};

        // None.
        QTest::newRow("a command never answered")
            << QStringList{"0 send"} << QStringList{"1000 lost"};
        QTest::newRow("a status never answered")
            << QStringList{"0 status"} << QStringList{"5000 lost"};
        // Replies that arrive with nothing owed produce no records at all.
        QTest::newRow("surplus replies settle nothing")
            << QStringList{"0 got OK|", got(100, Report), "200 got text|OK|"}
            << QStringList{"no loss"};
        // A report settles only a status debt, so the command waits for the OK at 200.
        QTest::newRow("a report nobody asked for settles no answer")
            << QStringList{"0 send", got(100, Report), "200 got OK|"}
            << QStringList{"200 answered 1", "no loss"};

        // The bare "OK" held for a report.
        QTest::newRow("a held bare OK and nothing more: no report, no loss")
            << QStringList{"0 status", "100 got OK|"} << QStringList{"5100 no report 1", "no loss"};
        QTest::newRow("a second bare OK shows the first was the whole answer")
            << QStringList{"0 status", "10 send", "100 got OK|", "200 got OK|"}
            << QStringList{"200 no report 1", "200 answered 2", "no loss"};
        // The command sent at 10 is not due until the held OK is settled at 5100, and its second
        // then ends at 6100.
        QTest::newRow("a held OK, then the next command's answer is due")
            << QStringList{"0 status", "10 send", "100 got OK|"}
            << QStringList{"5100 no report 1", "6100 lost"};
        QTest::newRow("text without an entry answers status without a report")
            << QStringList{"0 status", "300 got VESKAR24 status|OK|"}
            << QStringList{"300 no report 1", "no loss"};

        // A report that keeps coming.
        QTest::newRow("each piece restarts the report's five seconds")
            << QStringList{"0 status", got(4900, Report.left(10)), got(9800, Report.mid(10, 10)),
                           got(14700, Report.mid(20))}
            << QStringList{"14700 report 1 whole", "no loss"};
        // The last byte came at 8000, so the report's silence ends at 8000 + 5000 = 13000.
        QTest::newRow("a report that stops coming")
            << QStringList{"0 status", got(4000, Report.left(10)), got(8000, Report.mid(10, 10))}
            << QStringList{"13000 lost"};
        // The report pays the two commands sent before it without a record of their own; only
        // serial 3 is recorded.
        QTest::newRow("a report pays the answers owed before it")
            << QStringList{"0 send", "10 change 3", "20 status", got(300, Report)}
            << QStringList{"300 report 3 whole", "no loss"};

        // Too much without an "OK".
        QTest::newRow("a flood is an overflow, and the command stays owed")
            << QStringList{"0 send", got(100, QString(int(ReplyAssembler::Limit) + 1, u'x'))}
            << QStringList{"100 overflow", "1000 lost"};
    }
    void records() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, records);
        QCOMPARE(play(steps), records);
    }

    // What each command set travels with its answer; only the latest change
    // of a control clears its pending look.
    void answersCarryTheirChange() {
        ReplyAssembler assembler;
        ReplySettler settler(assembler);
        // Two changes to the same crosspoint are sent back to back, so the first answer belongs to
        // a change that is no longer the latest.
        constexpr int X = PendingChanges::crosspointItem(7);
        QList<QPair<int, bool>> told;
        settler.onPendingChange([&](int item, bool pending) { told.append({item, pending}); });
        settler.sent(0, X, 1, true);
        settler.sent(0, X, 0, true);
        settler.arrived("OK\r\n", 10);
        const auto first = settler.next(10);
        QVERIFY(first && first->kind == Settlement::Kind::Answered);
        QCOMPARE(first->debt.item, X);
        QCOMPARE(first->debt.value, 1);
        QVERIFY(first->debt.byOperator && !first->debt.latest);
        // The control is still pending after the first answer, because the second change of the
        // same item has not been answered yet.
        QVERIFY(settler.pending().isPending(X));
        settler.arrived("OK\r\n", 20);
        const auto second = settler.next(20);
        QVERIFY(second && second->debt.latest && second->debt.value == 0);
        QVERIFY(!settler.pending().isPending(X));
        QVERIFY(!settler.next(20));
        // The listener hears pending once and cleared once, not once for each of the two sends.
        QCOMPARE(told, (QList<QPair<int, bool>>{{X, true}, {X, false}}));
    }

    // A new link begun between two records of one arrival: what came on the
    // old one settles nothing of the new, and half a reply stays for its
    // owner to clear.
    void resetDropsWhatCameBefore() {
        ReplyAssembler assembler;
        ReplySettler settler(assembler);
        settler.sent(0);
        settler.statusSent(0);
        // One arrival holds an answer, a report and half of another OK; only the first settlement
        // is taken before the reset.
        settler.arrived("OK\r\n" + bytesOf(Report) + "O", 10);
        QVERIFY(settler.next(10));
        settler.reset();
        QVERIFY(!settler.owesAnything());
        QVERIFY(!settler.deadline());
        QVERIFY(!settler.next(10));
        QVERIFY(!settler.expire(100000));
        // The lone "O" stays in the assembler after reset, left for its owner to clear.
        QCOMPARE(assembler.size(), std::size_t{1});
        assembler.clear();
        const auto serial = settler.sent(50000);
        // The command sent on the new link gets its full 1000 ms: 50000 + 1000.
        QCOMPARE(*settler.deadline(), std::int64_t{51000});
        settler.arrived("OK\r\n", 50100);
        const auto answered = settler.next(50100);
        QVERIFY(answered && answered->debt.serial == serial);
    }
};

QTEST_APPLESS_MAIN(TestReplySettler)
#include "tst_reply_settler.moc"
