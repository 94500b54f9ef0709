/*
 * Checks ReplyWatchdog, which keeps only what the device owes and when, without seeing the reply
 * bytes: sent adds a debt, arrived notes that a byte came, take pays debts with one reply kind,
 * and expire at a deadline yields None, NoReport or Lost. Commands owe an answer within a second;
 * a status request owes a report and is held to five seconds without a byte. play scripts this on
 * a fake clock and lists each missing report and any loss. Further tests check reset and silences
 * set through setSilences.
 */
#include "protocol/reply_watchdog.h"

#include <QStringList>
#include <QTest>

using veskar::Reply;
using veskar::ReplyWatchdog;

namespace {

// Plays a script on a fake clock: "TIME WHAT" steps, times in milliseconds.
// WHAT: "send" a command, "status" sent, "arm" before a send, "ok" a bare
// answer, "piece" part of a report, "report" a report's last piece, "text"
// lines without an entry. Gives what the operator would see: each report
// found missing, then the loss and when, or "no loss".
QString play(const QString& script) {
    ReplyWatchdog watch;
    QStringList seen;
    bool lost = false;
    // Every deadline that passes before `until` is looked at when it passes.
    const auto runTo = [&](std::int64_t until) {
        while (!lost) {
            const auto end = watch.deadline();
            if (!end || *end > until)
                return;
            switch (watch.expire(*end)) {
            case ReplyWatchdog::Expiry::None:
                return;
            case ReplyWatchdog::Expiry::NoReport:
                seen << QStringLiteral("no report at %1").arg(*end);
                break;
            case ReplyWatchdog::Expiry::Lost:
                seen << QStringLiteral("lost at %1").arg(*end);
                lost = true;
                break;
            }
        }
    };
    // A reply's bytes restart the silence before the reply is taken; a report debt paid by an
    // answer is shown as a missing report at that time.
    const auto take = [&](Reply::Kind kind, std::int64_t at) {
        watch.arrived(at);
        const auto payment = watch.take(kind, at);
        // The payment lists its debts and how each was paid in parallel arrays of count entries.
        for (std::size_t i = 0; i < payment.count; ++i)
            if (payment.pays[i] == ReplyWatchdog::Pay::Answer &&
                payment.debts[i] == ReplyWatchdog::Owed::Report)
                seen << QStringLiteral("no report at %1").arg(at);
    };
    for (const QString& step : script.split(QStringLiteral(", "))) {
        const QStringList parts = step.split(u' ');
        const std::int64_t at = parts.at(0).toLongLong();
        const QString& what = parts.at(1);
        runTo(at);
        if (lost)
            break;
        if (what == QStringLiteral("send"))
            watch.sent(ReplyWatchdog::Owed::Answer, at);
        else if (what == QStringLiteral("status"))
            watch.sent(ReplyWatchdog::Owed::Report, at);
        else if (what == QStringLiteral("arm"))
            watch.arm(at);
        else if (what == QStringLiteral("ok"))
            take(Reply::Kind::Answer, at);
        else if (what == QStringLiteral("piece"))
            watch.arrived(at);
        else if (what == QStringLiteral("report"))
            take(Reply::Kind::Report, at);
        else if (what == QStringLiteral("text"))
            take(Reply::Kind::NotReport, at);
        else
            qFatal("unknown step %s", qPrintable(step));
    }
    runTo(INT64_MAX);
    if (!lost)
        seen << QStringLiteral("no loss");
    return seen.join(QStringLiteral(", "));
}

// "TIME WHAT" for each of `times`.
QString steps(const QString& what, std::initializer_list<int> times) {
    QStringList out;
    for (int t : times)
        out << QStringLiteral("%1 %2").arg(t).arg(what);
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestReplyWatchdog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decisions_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("seen");

        // Commands: a second of silence while an answer is due.
        QTest::newRow("a single unanswered click") << "0 send"
                                                   << "lost at 1000";
        QTest::newRow("a click answered late, within the second") << "0 send, 950 ok"
                                                                  << "no loss";
        // Eight sends get only three answers; with answers still owed, the second runs from the
        // last answer, so the loss comes at 700 + 1000 = 1700.
        QTest::newRow("a burst that stalls: lost a second after the last answer")
            << steps(QStringLiteral("send"), {0, 50, 100, 150, 200, 250, 300, 350}) + ", " +
                   steps(QStringLiteral("ok"), {300, 500, 700})
            << "lost at 1700";
        // Each answer comes within a second of the one before, so no loss occurs, although the
        // fifth answer comes 3800 ms after its send.
        QTest::newRow("a backlog answering every 0.8 s")
            << steps(QStringLiteral("send"), {0, 50, 100, 150, 200}) + ", " +
                   steps(QStringLiteral("ok"), {800, 1600, 2400, 3200, 4000})
            << "no loss";
        QTest::newRow("a later command does not move the deadline") << "0 send, 900 send, 1500 ok"
                                                                    << "lost at 1000";
        QTest::newRow("armed, nothing sent") << "0 arm"
                                             << "lost at 1000";
        // The second runs from the arming at 0, not from the send at 500, so the OK at 1200 comes
        // too late.
        QTest::newRow("armed: the second runs from the arming") << "0 arm, 500 send, 1200 ok"
                                                                << "lost at 1000";
        // With nothing sent, the OK pays nothing and does not stop the armed second.
        QTest::newRow("armed, a stray OK is no answer") << "0 arm, 300 ok"
                                                        << "lost at 1000";
        QTest::newRow("armed, sent and answered") << "0 arm, 500 send, 900 ok"
                                                  << "no loss";
        // Text without an entry counts as a command's answer.
        QTest::newRow("text without an entry answers a command") << "0 send, 300 text"
                                                                 << "no loss";

        // "status": no one-second deadline; five seconds without a byte.
        QTest::newRow("a report that never comes") << "0 status"
                                                   << "lost at 5000";
        QTest::newRow("a report 1.2 s after status") << "0 status, 1200 report"
                                                     << "no loss";
        QTest::newRow("a report in 10 pieces over 1.35 s")
            << "0 status, " +
                   steps(QStringLiteral("piece"), {150, 300, 450, 600, 750, 900, 1050, 1200}) +
                   ", 1350 report"
            << "no loss";
        QTest::newRow("each piece restarts the five seconds")
            << "0 status, 4900 piece, 9800 piece, 14700 report"
            << "no loss";
        QTest::newRow("a report that stops coming") << "0 status, 4000 piece, 8000 piece"
                                                    << "lost at 13000";
        // The OK at 400 follows the status request, so it is held rather than taken as the whole
        // status reply, and the report at 1600 then pays status.
        QTest::newRow("a report after a late second OK")
            << "0 send, 100 ok, 150 status, 400 ok, 1600 report"
            << "no loss";
        // The held OK becomes a missing report 5000 ms later, at 5100, and the link is not lost.
        QTest::newRow("a bare OK and nothing more answers status without a report")
            << "0 status, 100 ok"
            << "no report at 5100, no loss";
        // The second OK shows the first was the whole status reply; it is recorded as a missing
        // report at 200, and the second OK pays the send.
        QTest::newRow("a second bare OK shows the first was the whole answer")
            << "0 status, 10 send, 100 ok, 200 ok"
            << "no report at 200, no loss";
        QTest::newRow("text without an entry answers status") << "0 status, 300 text"
                                                              << "no report at 300, no loss";

        // Answers behind a report are not due until the report is in.
        QTest::newRow("a click behind a slow report") << "0 status, 100 send, 1200 report, 1300 ok"
                                                      << "no loss";
        QTest::newRow("a click behind a report, never answered")
            << "0 status, 100 send, 1200 report"
            << "lost at 2200";
        QTest::newRow("a report pays the answers owed before it")
            << "0 send, 10 send, 20 status, 300 report"
            << "no loss";

        // A device that answers twice.
        QTest::newRow("connect to a device answering twice")
            << "0 send, 40 ok, 40 ok, 50 status, 1250 report"
            << "no loss";
        QTest::newRow("twice, the report's OK too") << "0 send, 40 ok, 40 ok, 50 status, 300 "
                                                       "report, 300 ok, 3000 status, 3300 report, "
                                                       "3300 ok"
                                                    << "no loss";
        QTest::newRow("twice, a click after a doubled report")
            << "0 status, 300 report, 300 ok, 2000 send, 2300 ok, 2300 ok"
            << "no loss";
        QTest::newRow("twice, 0.3 s late, a load's last steps")
            << "0 send, 300 ok, 300 ok, 310 send, 610 ok, 610 ok, 620 status, 700 report, 700 ok"
            << "no loss";
        // Answers with nothing owed create no debt and no deadline.
        QTest::newRow("surplus answers owe nothing") << "0 ok, 500 ok"
                                                     << "no loss";
    }
    void decisions() {
        QFETCH(QString, script);
        QFETCH(QString, seen);
        QCOMPARE(play(script), seen);
    }

    void resetForgetsEverything() {
        ReplyWatchdog watch;
        watch.sent(ReplyWatchdog::Owed::Answer, 0);
        watch.sent(ReplyWatchdog::Owed::Report, 0);
        watch.take(Reply::Kind::Answer, 10);
        // The second answer follows the status debt, so it is held instead of paying it.
        watch.take(Reply::Kind::Answer, 20); // held for the report
        QVERIFY(watch.holding());
        watch.reset();
        QVERIFY(!watch.owesAnything());
        QVERIFY(!watch.holding());
        QVERIFY(!watch.deadline());
        QCOMPARE(watch.expire(100000), ReplyWatchdog::Expiry::None);
        // The next link's first command gets its full second.
        watch.sent(ReplyWatchdog::Owed::Answer, 50000);
        QCOMPARE(*watch.deadline(), std::int64_t{51000});
    }

    // Shorter silences, as a test's link is given: each debt keeps its own.
    void silencesAsTold() {
        ReplyWatchdog watch;
        // The first value is the answer silence and the second the report silence.
        watch.setSilences(200, 700);
        watch.sent(ReplyWatchdog::Owed::Answer, 0);
        QCOMPARE(*watch.deadline(), std::int64_t{200});
        QCOMPARE(watch.expire(199), ReplyWatchdog::Expiry::None);
        // The answer at 150 comes before its deadline at 200 and pays the command.
        watch.take(Reply::Kind::Answer, 150);
        watch.sent(ReplyWatchdog::Owed::Report, 300);
        // The report's silence runs from the status send: 300 + 700 = 1000.
        QCOMPARE(*watch.deadline(), std::int64_t{1000});
        watch.arrived(900);
        // A byte at 900 restarts it: 900 + 700 = 1600, and expiring exactly then is a loss.
        QCOMPARE(*watch.deadline(), std::int64_t{1600});
        QCOMPARE(watch.expire(1600), ReplyWatchdog::Expiry::Lost);
    }
};

QTEST_APPLESS_MAIN(TestReplyWatchdog)
#include "tst_reply_watchdog.moc"
