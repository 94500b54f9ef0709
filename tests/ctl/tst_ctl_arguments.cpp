/*
 * Drives the command-line parser through QTest data tables. Each argument row gives the words, an
 * environment host value and an expected outcome. A Run row is checked against a one-line summary
 * of the parsed options, and an Error row against a fragment of the error text. A second table
 * checks how a batch line is split into words, with quotes, escapes and comments. A third table
 * checks that a parsed batch line takes its connection from the batch that holds it. The helpers
 * convert between QStringList and std::vector<std::string>, so rows can be written as Qt literals
 * while the parser takes standard strings.
 */
#include "ctl/core/batch_line.h"
#include "ctl/core/ctl_arguments.h"

#include <QTest>

using namespace veskar::ctl;
using Outcome = CtlParse::Outcome;

namespace {
// fromStdString decodes UTF-8, so a row with a non-ASCII character reads back as the same text it
// was written with.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// toStdString encodes each word as UTF-8 and keeps its full length, so a QChar(0) inside a word
// reaches the parser as a NUL byte; the "NUL in a path" row relies on this.
std::vector<std::string> plain(const QStringList& words) {
    std::vector<std::string> result;
    for (const QString& word : words)
        result.push_back(word.toStdString());
    return result;
}

// Keeps the word order, so comparing against a QStringList column checks order as well as content.
QStringList listed(const std::vector<std::string>& words) {
    QStringList result;
    for (const std::string& word : words)
        result << qs(word);
    return result;
}

// The fields a command uses, in one line, so a row says what it expects.
QString summary(const CtlOptions& o) {
    // Host and port lead every summary. A file-only command given no address leaves the host
    // empty, so its summary starts with ":10001", as the file-only rows expect.
    QString text = QStringLiteral("%1:%2 ").arg(qs(o.host)).arg(o.port);
    switch (o.command) {
    case CtlOptions::Command::Status:
        return text +
               QStringLiteral("status%1 names=%2").arg(o.json ? " json" : "", qs(o.namesPreset));
    case CtlOptions::Command::Route:
        // The on flag prints as 1 or 0, as the route rows expect.
        return text + QStringLiteral("route %1>%2 %3").arg(o.input).arg(o.output).arg(o.on);
    case CtlOptions::Command::Gain:
        // Prints the raw selector and entry that the parser computes, not the signed step. The
        // rows pin "in d2 +5" to 1=7, "out a8 -12" to 47=24 and "out 1 12" to 24=0. So the entry
        // runs from 0 at +12 to 24 at -12, an input selector is its channel minus one, and output
        // selectors start at 24.
        return text + QStringLiteral("gain %1=%2").arg(o.gainSelector).arg(o.gainEntry);
    case CtlOptions::Command::Recall:
        // Only a full load adds " full", so --changes-only and the default print the same.
        return text + QStringLiteral("recall %1%2").arg(qs(o.preset), o.fullLoad ? " full" : "");
    case CtlOptions::Command::Diff:
        // The " against" part appears only when a second file was given, which tells a two-file
        // diff apart from a diff against the device.
        return text + QStringLiteral("diff %1%2")
                          .arg(qs(o.preset),
                               qs(o.against).isEmpty() ? QString() : " against " + qs(o.against));
    case CtlOptions::Command::Save:
        return text + QStringLiteral("save %1 names=%2").arg(qs(o.preset), qs(o.namesPreset));
    case CtlOptions::Command::Batch:
        // An empty batch file means standard input, while "-" is printed as written.
        return text + QStringLiteral("batch %1%2").arg(qs(o.batchFile), o.keepGoing ? " keep" : "");
    case CtlOptions::Command::Names:
        return text + QStringLiteral("names %1 set=%2 output=%3")
                          .arg(qs(o.preset), qs(o.namesCsv), qs(o.outputFile));
    case CtlOptions::Command::Sheet:
        return text + QStringLiteral("sheet %1 output=%2%3")
                          .arg(qs(o.preset), qs(o.outputFile), o.letter ? " letter" : "");
    }
    // Reached only for a command value outside the cases above; such a value prints as host and
    // port alone.
    return text;
}
} // namespace

// Three data-driven pairs. Each _data slot fills a table, and its matching slot runs once per row,
// reading the columns with QFETCH.
class TestCtlArguments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The environment column is the host value the parser would read from the environment. An
    // empty string means none is set.
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("expected"); // summary, or a part of the error

        // Used as --host in most rows, and as the environment value in rows that pass no --host.
        const QString h = QStringLiteral("127.0.0.1");
        auto row = [](const char* name, QStringList args, QString env, Outcome outcome,
                      QString expected) {
            QTest::newRow(name) << args << env << outcome << expected;
        };
        // With no --port, the port is 10001.
        row("status", {"--host", h, "status"}, {}, Outcome::Run, "127.0.0.1:10001 status names=");
        // Options may follow the command and come in any order.
        row("status json, names, port", {"status", "--json", "--names", "n.vsk", "--port", "4000"},
            h, Outcome::Run, "127.0.0.1:4000 status json names=n.vsk");
        // The environment host is taken only when no --host is given, as the next row checks.
        row("host from the environment", {"status"}, "127.0.0.3", Outcome::Run,
            "127.0.0.3:10001 status names=");
        row("--host wins over the environment", {"--host", h, "status"}, "127.0.0.3", Outcome::Run,
            "127.0.0.1:10001 status names=");
        // An a-token counts on after 16, so a3 is output 19. A d-token or bare number keeps its
        // value, so d1 is input 1.
        row("route tokens", {"--host", h, "route", "d1", "a3", "on"}, {}, Outcome::Run,
            "127.0.0.1:10001 route 1>19 1");
        // Letters are case-insensitive, and a bare number reaches up to 24 on either side.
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
        // --changes-only is the default, so it prints like a plain recall. It also shows that
        // --host may follow the file.
        row("recall changes only, as by default",
            {"recall", "--changes-only", "show.vsk", "--host", h}, {}, Outcome::Run,
            "127.0.0.1:10001 recall show.vsk");
        row("recall full load", {"--host", h, "recall", "show.vsk", "--full-load"}, {},
            Outcome::Run, "127.0.0.1:10001 recall show.vsk full");
        // The two recall modes exclude each other, so giving both is an error rather than a choice
        // of the last one.
        row("recall both ways", {"--host", h, "recall", "a.vsk", "--full-load", "--changes-only"},
            {}, Outcome::Error, "not both");
        row("full load on diff", {"--host", h, "diff", "a.vsk", "--full-load"}, {}, Outcome::Error,
            "diff does not take --full-load");
        row("diff", {"--host", h, "diff", "show.vsk"}, {}, Outcome::Run,
            "127.0.0.1:10001 diff show.vsk");
        row("save with names", {"--host", h, "save", "out.vsk", "--names", "n.vsk"}, {},
            Outcome::Run, "127.0.0.1:10001 save out.vsk names=n.vsk");
        // --help anywhere gives Help even with an incomplete command. Expected is empty because
        // only Run and Error rows are checked further.
        row("help", {"route", "--help"}, {}, Outcome::Help, {});
        row("version", {"--version"}, {}, Outcome::Version, {});

        // No --host and an empty environment leaves a device command without an address.
        row("no address", {"status"}, {}, Outcome::Error, "no device address");
        row("no command", {"--host", h}, {}, Outcome::Error, "no command");
        row("unknown command", {"--host", h, "reboot"}, {}, Outcome::Error, "unknown command");
        row("unknown option", {"--host", h, "status", "--all"}, {}, Outcome::Error,
            "unknown option --all");
        row("--host without value", {"status", "--host"}, {}, Outcome::Error, "--host needs");
        // The port must be from 1 to 65535, so 0 and 65536 are both refused.
        row("port zero", {"--host", h, "--port", "0", "status"}, {}, Outcome::Error, "--port");
        row("port too big", {"--host", h, "--port", "65536", "status"}, {}, Outcome::Error,
            "--port");
        row("route short", {"--host", h, "route", "d1", "a3"}, {}, Outcome::Error,
            "route takes 3 arguments");
        // An input takes d1 to d16 or 1 to 24, and an output takes a1 to a8 or 1 to 24. Just past
        // either end is refused.
        row("route d17", {"--host", h, "route", "d17", "a1", "on"}, {}, Outcome::Error,
            "not an input channel: d17");
        row("route a9", {"--host", h, "route", "d1", "a9", "on"}, {}, Outcome::Error,
            "not an output channel: a9");
        row("route 25", {"--host", h, "route", "25", "1", "on"}, {}, Outcome::Error,
            "not an input channel: 25");
        row("route 0", {"--host", h, "route", "1", "0", "on"}, {}, Outcome::Error,
            "not an output channel: 0");
        // A channel is an optional D or A and one or two ASCII digits, nothing more.
        row("route leading zero", {"--host", h, "route", "d05", "A08", "on"}, {}, Outcome::Run,
            "127.0.0.1:10001 route 5>24 1");
        row("route letter alone", {"--host", h, "route", "d", "a3", "on"}, {}, Outcome::Error,
            "not an input channel: d");
        row("route three digits", {"--host", h, "route", "d1", "a003", "on"}, {}, Outcome::Error,
            "not an output channel: a003");
        row("route other letter", {"--host", h, "route", "x1", "a3", "on"}, {}, Outcome::Error,
            "not an input channel: x1");
        row("route sign", {"--host", h, "route", "+1", "a3", "on"}, {}, Outcome::Error,
            "not an input channel: +1");
        row("route letter after", {"--host", h, "route", "1d", "a3", "on"}, {}, Outcome::Error,
            "not an input channel: 1d");
        // A non-ASCII digit is refused, so the digit test accepts only '0' to '9'.
        row("route other digits", {"--host", h, "route", "d\u0663", "a3", "on"}, {}, Outcome::Error,
            "not an input channel: d\u0663");
        // The last route word must be exactly on or off.
        row("route yes", {"--host", h, "route", "1", "1", "yes"}, {}, Outcome::Error, "on or off");
        row("gain side", {"--host", h, "gain", "mid", "1", "0"}, {}, Outcome::Error, "in or out");
        // The gain must be a whole number from -12 to +12 inclusive, so 13, -13 and 1.5 all fail.
        row("gain 13", {"--host", h, "gain", "in", "1", "13"}, {}, Outcome::Error,
            "not a gain from -12 to +12: 13");
        row("gain -13", {"--host", h, "gain", "in", "1", "-13"}, {}, Outcome::Error,
            "not a gain from -12 to +12: -13");
        row("gain 1.5", {"--host", h, "gain", "in", "1", "1.5"}, {}, Outcome::Error, "not a gain");
        // Each option belongs to certain commands, and elsewhere it is an error that names both
        // the command and the option.
        row("json on route", {"--host", h, "route", "1", "1", "on", "--json"}, {}, Outcome::Error,
            "route does not take --json");
        row("changes-only on diff", {"--host", h, "diff", "a.vsk", "--changes-only"}, {},
            Outcome::Error, "diff does not take --changes-only");
        row("recall without file", {"--host", h, "recall"}, {}, Outcome::Error,
            "recall takes 1 argument");
        row("two files", {"--host", h, "diff", "a.vsk", "b.vsk"}, {}, Outcome::Error,
            "diff takes 1 argument");
        // QStringLiteral(...).arg(QChar(0)) puts a NUL between "a.vsk" and "b" in one path word.
        row("a NUL in a path", {"--host", h, "save", QStringLiteral("a.vsk%1b").arg(QChar(0))}, {},
            Outcome::Error, "NUL");

        // A batch with no file reads standard input, and the summary shows an empty file name.
        row("batch from stdin", {"--host", h, "batch"}, {}, Outcome::Run, "127.0.0.1:10001 batch ");
        // The host comes from the environment here, and --keep-going is accepted only on batch.
        row("batch from -, keep going", {"batch", "-", "--keep-going"}, h, Outcome::Run,
            "127.0.0.1:10001 batch - keep");
        row("batch from a file", {"--host", h, "--port", "4000", "batch", "cues.txt"}, {},
            Outcome::Run, "127.0.0.1:4000 batch cues.txt");
        row("batch of two files", {"--host", h, "batch", "a", "b"}, {}, Outcome::Error,
            "batch takes at most 1 argument");
        row("batch without address", {"batch", "cues.txt"}, {}, Outcome::Error,
            "no device address");
        row("keep going on route", {"--host", h, "route", "1", "1", "on", "--keep-going"}, {},
            Outcome::Error, "route does not take --keep-going");
        // "-" means standard input only for a batch. Anywhere else it is taken as an option and
        // refused.
        row("- only for a batch", {"--host", h, "recall", "-"}, {}, Outcome::Error,
            "unknown option -");
        // An address no device can have is refused before anything is read.
        row("broadcast", {"--host", "255.255.255.255", "status"}, {}, Outcome::Error,
            "--host: 255.255.255.255 is the broadcast address, no device's");
        // Each of these address rows fails for its own reason, and its message names that reason.
        row("every address", {"--host", "0.0.0.0", "status"}, {}, Outcome::Error,
            "--host: 0.0.0.0 is the unspecified address");
        row("five numbers", {"--host", "1.2.3.4.5", "status"}, {}, Outcome::Error,
            "an IPv4 address has 4 numbers at most");
        row("too large", {"--host", "999.1.1.1", "status"}, {}, Outcome::Error,
            "999 is more than 255");
        row("empty part", {"--host", "x..y", "status"}, {}, Outcome::Error,
            "a host name has no empty part");
        // The environment value goes through the same checks, and the message names the variable
        // it came from.
        row("from the environment", {"status"}, "224.0.0.1", Outcome::Error,
            "VESKAR24_HOST: 224.0.0.1 is a multicast address, no device's");
        // A short dotted form is accepted and kept as written, not expanded.
        row("a short form is taken", {"--host", "127.1", "status"}, {}, Outcome::Run,
            "127.1:10001 status names=");

        // Files alone: no address needed, none taken from the environment's absence.
        row("diff two files", {"diff", "a.vsk", "--against", "b.vsk"}, {}, Outcome::Run,
            ":10001 diff a.vsk against b.vsk");
        // Without --set, names only prints, so set and output stay empty.
        row("names printed", {"names", "show.vsk"}, {}, Outcome::Run,
            ":10001 names show.vsk set= output=");
        row("names set", {"names", "show.vsk", "--set", "n.csv", "--output", "new.vsk"}, {},
            Outcome::Run, ":10001 names show.vsk set=n.csv output=new.vsk");
        // --set and --output must come together; either one alone is refused.
        row("names set without output", {"names", "show.vsk", "--set", "n.csv"}, {}, Outcome::Error,
            "--set FILE.csv and --output NEW.vsk together");
        row("names output without set", {"names", "show.vsk", "--output", "new.vsk"}, {},
            Outcome::Error, "together");
        row("sheet", {"sheet", "show.vsk", "--output", "s.pdf"}, {}, Outcome::Run,
            ":10001 sheet show.vsk output=s.pdf");
        row("sheet on letter", {"sheet", "show.vsk", "--paper", "letter", "--output", "s.pdf"}, {},
            Outcome::Run, ":10001 sheet show.vsk output=s.pdf letter");
        // sheet needs an output file, and the paper stays a4 unless --paper letter is given.
        row("sheet without output", {"sheet", "show.vsk"}, {}, Outcome::Error,
            "sheet needs --output FILE.pdf");
        // --paper takes only a4 or letter.
        row("sheet on A3", {"sheet", "show.vsk", "--paper", "a3", "--output", "s.pdf"}, {},
            Outcome::Error, "--paper takes a4 or letter");
        row("--against on recall", {"--host", h, "recall", "a.vsk", "--against", "b.vsk"}, {},
            Outcome::Error, "recall does not take --against");
        row("--output without a file", {"sheet", "show.vsk", "--output"}, {}, Outcome::Error,
            "--output needs a file");
    }

    // Compares the outcome first. Then a Run row checks the summary and an Error row checks the
    // error fragment, while Help and Version rows check nothing more.
    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(Outcome, outcome);
        QFETCH(QString, expected);
        // A null environment becomes an empty std::string, which the parser reads as no
        // environment host.
        const CtlParse parse = parseCtlArguments(plain(arguments), environment.toStdString());
        QCOMPARE(parse.outcome, outcome);
        if (outcome == Outcome::Run)
            QCOMPARE(summary(parse.options), expected);
        if (outcome == Outcome::Error)
            QVERIFY2(qs(parse.error).contains(expected), parse.error.c_str());
    }

    void splitsBatchLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("error");
        // error defaults to false, so only the malformed-quote rows pass true.
        auto row = [](const char* name, QString line, QStringList words, bool error = false) {
            QTest::newRow(name) << line << words << error;
        };
        row("plain words", "route d12 a3 on", {"route", "d12", "a3", "on"});
        // Spaces, tabs and a trailing carriage return all separate words, so a file with CRLF line
        // ends splits the same as one with LF.
        row("runs of spaces and tabs", " \tgain  in\td1   -3 \r", {"gain", "in", "d1", "-3"});
        row("blank", "   \t ", {});
        row("empty", "", {});
        // A # starts a comment only as the first word after leading blanks. Inside a word it is
        // kept, as the hash row shows.
        row("comment", "# route d1 a3 on", {});
        row("indented comment", "   # recall show.vsk", {});
        row("hash inside a line", "recall cue#2.vsk", {"recall", "cue#2.vsk"});
        row("quoted path", "recall \"/srv/show/Act 2.vsk\" --changes-only",
            {"recall", "/srv/show/Act 2.vsk", "--changes-only"});
        // Quoted text joins the characters around it into one word.
        row("quotes inside a word", "recall /srv/\"Act 2\"/cue.vsk",
            {"recall", "/srv/Act 2/cue.vsk"});
        // Empty quotes give an empty word, which differs from giving no word.
        row("empty quotes are a word", "recall \"\"", {"recall", ""});
        // Inside quotes, a backslash escapes a quote or a backslash. Outside quotes it is kept as
        // it is, as the next row shows.
        row("escaped quote and backslash", "save \"a \\\"b\\\" \\\\c\"", {"save", "a \"b\" \\c"});
        row("backslash outside quotes is kept", "recall C:\\show.vsk", {"recall", "C:\\show.vsk"});
        row("unclosed quote", "recall \"/srv/show/Act 2.vsk", {}, true);
        // An escaped quote does not close the quoted text, so the line ends still open.
        row("escaped closing quote leaves it open", "recall \"a\\\"", {}, true);
    }

    // The words are compared on error rows too, so a malformed line must leave the words empty.
    void splitsBatchLines() {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QFETCH(bool, error);
        const BatchLine split = splitBatchLine(line.toStdString());
        QCOMPARE(listed(split.words), words);
        // An error is signalled by a non-empty message, not by a separate flag.
        QCOMPARE(!split.error.empty(), error);
    }

    void parsesBatchLines_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("expected"); // summary, or a part of the error
        auto row = [](const char* name, QStringList words, bool runs, QString expected) {
            QTest::newRow(name) << words << runs << expected;
        };
        // The batch's host and port, set in parsesBatchLines, carry into each line's options.
        row("route on the batch's connection", {"route", "d12", "a3", "on"}, true,
            "127.0.0.1:4000 route 12>19 1");
        row("recall with its flag", {"recall", "--full-load", "show.vsk"}, true,
            "127.0.0.1:4000 recall show.vsk full");
        row("status json", {"status", "--json"}, true, "127.0.0.1:4000 status json names=");
        // A batch line cannot change the connection, wherever the option stands.
        row("--host", {"route", "1", "1", "on", "--host", "127.0.0.9"}, false,
            "--host is not allowed in a batch line");
        row("--port", {"--port", "10001", "status"}, false,
            "--port is not allowed in a batch line");
        // Nested batches, help or version, and file-only commands are refused inside a batch.
        row("a batch inside", {"batch", "other.txt"}, false, "cannot run another batch");
        row("help", {"--help"}, false, "not commands for a batch");
        row("bad channel", {"route", "d17", "a3", "on"}, false, "not an input channel: d17");
        row("unknown command", {"reboot"}, false, "unknown command reboot");
        row("a file command", {"names", "show.vsk"}, false, "need no device");
    }

    void parsesBatchLines() {
        QFETCH(QStringList, words);
        QFETCH(bool, runs);
        QFETCH(QString, expected);
        CtlOptions batch;
        batch.command = CtlOptions::Command::Batch;
        batch.host = "127.0.0.1";
        batch.port = 4000;
        const CtlParse parse = parseBatchLine(plain(words), batch);
        QCOMPARE(parse.outcome == Outcome::Run, runs);
        if (runs)
            QCOMPARE(summary(parse.options), expected);
        else
            QVERIFY2(qs(parse.error).contains(expected), parse.error.c_str());
    }
};

// Runs under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCtlArguments)
#include "tst_ctl_arguments.moc"
