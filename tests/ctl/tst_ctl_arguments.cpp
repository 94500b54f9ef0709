#include "ctl/ctl_arguments.h"

#include <QTest>

using namespace veskar::ctl;
using Outcome = CtlParse::Outcome;

namespace {
// The fields a command uses, in one line, so a row says what it expects.
QString summary(const CtlOptions& o) {
    QString text = QStringLiteral("%1:%2 ").arg(o.host).arg(o.port);
    switch (o.command) {
    case CtlOptions::Command::Status:
        return text + QStringLiteral("status%1 names=%2").arg(o.json ? " json" : "", o.namesPreset);
    case CtlOptions::Command::Route:
        return text + QStringLiteral("route %1>%2 %3").arg(o.input).arg(o.output).arg(o.on);
    case CtlOptions::Command::Gain:
        return text + QStringLiteral("gain %1=%2").arg(o.gainSelector).arg(o.gainEntry);
    case CtlOptions::Command::Recall:
        return text + QStringLiteral("recall %1%2").arg(o.preset, o.changesOnly ? " changes" : "");
    case CtlOptions::Command::Diff:
        return text + QStringLiteral("diff %1").arg(o.preset);
    case CtlOptions::Command::Save:
        return text + QStringLiteral("save %1 names=%2").arg(o.preset, o.namesPreset);
    }
    return text;
}
} // namespace

class TestCtlArguments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("expected"); // summary, or a part of the error

        const QString h = QStringLiteral("127.0.0.1");
        auto row = [](const char* name, QStringList args, QString env, Outcome outcome,
                      QString expected) {
            QTest::newRow(name) << args << env << outcome << expected;
        };
        row("status", {"--host", h, "status"}, {}, Outcome::Run, "127.0.0.1:10001 status names=");
        row("status json, names, port", {"status", "--json", "--names", "n.vsk", "--port", "4000"},
            h, Outcome::Run, "127.0.0.1:4000 status json names=n.vsk");
        row("host from the environment", {"status"}, "10.1.2.3", Outcome::Run,
            "10.1.2.3:10001 status names=");
        row("--host wins over the environment", {"--host", h, "status"}, "10.1.2.3", Outcome::Run,
            "127.0.0.1:10001 status names=");
        row("route tokens", {"--host", h, "route", "d1", "a3", "on"}, {}, Outcome::Run,
            "127.0.0.1:10001 route 1>19 1");
        row("route numbers and capitals", {"--host", h, "route", "24", "D16", "off"}, {},
            Outcome::Run, "127.0.0.1:10001 route 24>16 0");
        row("gain in, plus", {"--host", h, "gain", "in", "d2", "+5"}, {}, Outcome::Run,
            "127.0.0.1:10001 gain 1=7");
        row("gain out, minus twelve", {"--host", h, "gain", "out", "a8", "-12"}, {}, Outcome::Run,
            "127.0.0.1:10001 gain 47=24");
        row("gain without sign", {"--host", h, "gain", "out", "1", "12"}, {}, Outcome::Run,
            "127.0.0.1:10001 gain 24=0");
        row("recall", {"--host", h, "recall", "show.vsk"}, {}, Outcome::Run,
            "127.0.0.1:10001 recall show.vsk");
        row("recall changes only", {"recall", "--changes-only", "show.vsk", "--host", h}, {},
            Outcome::Run, "127.0.0.1:10001 recall show.vsk changes");
        row("diff", {"--host", h, "diff", "show.vsk"}, {}, Outcome::Run,
            "127.0.0.1:10001 diff show.vsk");
        row("save with names", {"--host", h, "save", "out.vsk", "--names", "n.vsk"}, {},
            Outcome::Run, "127.0.0.1:10001 save out.vsk names=n.vsk");
        row("help", {"route", "--help"}, {}, Outcome::Help, {});
        row("version", {"--version"}, {}, Outcome::Version, {});

        row("no address", {"status"}, {}, Outcome::Error, "no device address");
        row("no command", {"--host", h}, {}, Outcome::Error, "no command");
        row("unknown command", {"--host", h, "reboot"}, {}, Outcome::Error, "unknown command");
        row("unknown option", {"--host", h, "status", "--all"}, {}, Outcome::Error,
            "unknown option --all");
        row("--host without value", {"status", "--host"}, {}, Outcome::Error, "--host needs");
        row("port zero", {"--host", h, "--port", "0", "status"}, {}, Outcome::Error, "--port");
        row("port too big", {"--host", h, "--port", "65536", "status"}, {}, Outcome::Error,
            "--port");
        row("route short", {"--host", h, "route", "d1", "a3"}, {}, Outcome::Error,
            "route takes 3 arguments");
        row("route d17", {"--host", h, "route", "d17", "a1", "on"}, {}, Outcome::Error,
            "not an input channel: d17");
        row("route a9", {"--host", h, "route", "d1", "a9", "on"}, {}, Outcome::Error,
            "not an output channel: a9");
        row("route 25", {"--host", h, "route", "25", "1", "on"}, {}, Outcome::Error,
            "not an input channel: 25");
        row("route 0", {"--host", h, "route", "1", "0", "on"}, {}, Outcome::Error,
            "not an output channel: 0");
        row("route yes", {"--host", h, "route", "1", "1", "yes"}, {}, Outcome::Error, "on or off");
        row("gain side", {"--host", h, "gain", "mid", "1", "0"}, {}, Outcome::Error, "in or out");
        row("gain 13", {"--host", h, "gain", "in", "1", "13"}, {}, Outcome::Error,
            "not a gain from -12 to +12: 13");
        row("gain -13", {"--host", h, "gain", "in", "1", "-13"}, {}, Outcome::Error,
            "not a gain from -12 to +12: -13");
        row("gain 1.5", {"--host", h, "gain", "in", "1", "1.5"}, {}, Outcome::Error, "not a gain");
        row("json on route", {"--host", h, "route", "1", "1", "on", "--json"}, {}, Outcome::Error,
            "route does not take --json");
        row("changes-only on diff", {"--host", h, "diff", "a.vsk", "--changes-only"}, {},
            Outcome::Error, "diff does not take --changes-only");
        row("recall without file", {"--host", h, "recall"}, {}, Outcome::Error,
            "recall takes 1 argument");
        row("two files", {"--host", h, "diff", "a.vsk", "b.vsk"}, {}, Outcome::Error,
            "diff takes 1 argument");
    }

    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(Outcome, outcome);
        QFETCH(QString, expected);
        const CtlParse parse = parseCtlArguments(arguments, environment);
        QCOMPARE(parse.outcome, outcome);
        if (outcome == Outcome::Run)
            QCOMPARE(summary(parse.options), expected);
        if (outcome == Outcome::Error)
            QVERIFY2(parse.error.contains(expected), qPrintable(parse.error));
    }
};

QTEST_GUILESS_MAIN(TestCtlArguments)
#include "tst_ctl_arguments.moc"
