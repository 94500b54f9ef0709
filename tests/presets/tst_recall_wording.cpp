/*
 * Checks the wording helpers: counted chooses the singular only for a count of one, recalledText
 * words zero as "no changes", and skippedText matches the verb to the count. Each row holds a
 * produced string beside its expected text, and countsAreWorded compares them.
 */
#include "presets/recall_wording.h"

#include <QTest>

using namespace veskar;

// Counts as the operator reads them: one is singular, everything else plural.
class TestRecallWording : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsAreWorded_data() {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("expected");
        const auto differences = [](std::size_t n) {
            return counted(n, QStringLiteral("difference"), QStringLiteral("differences"));
        };
        QTest::newRow("no differences") << differences(0) << "0 differences";
        QTest::newRow("1 difference") << differences(1) << "1 difference";
        QTest::newRow("8 differences") << differences(8) << "8 differences";
        // Zero is written in words here, unlike counted's "0 differences".
        QTest::newRow("no changes") << recalledText(0) << "Preset recalled: no changes";
        QTest::newRow("1 change") << recalledText(1) << "Preset recalled: 1 change";
        QTest::newRow("2 changes") << recalledText(2) << "Preset recalled: 2 changes";
        // Verb and noun agree: "was" for one, "were" for three.
        QTest::newRow("1 skipped")
            << skippedText(1) << "1 difference on protected outputs was skipped.";
        QTest::newRow("3 skipped")
            << skippedText(3) << "3 differences on protected outputs were skipped.";
    }
    void countsAreWorded() {
        QFETCH(QString, said);
        QFETCH(QString, expected);
        QCOMPARE(said, expected);
    }
};

QTEST_APPLESS_MAIN(TestRecallWording)
#include "tst_recall_wording.moc"
