#include "presets/preset_edits.h"

#include <QTest>

#include <functional>

using namespace veskar;

namespace {

PresetSetting blank() {
    PresetSetting setting;
    setting.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        setting.names[static_cast<std::size_t>(n)] = QStringLiteral("Ch %1").arg(n + 1);
    setting.gains.fill(NeutralGainEntry);
    return setting;
}

using Change = std::function<void(PresetSetting&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

// The edits of a preset opened without a device: what a step is called, how
// typing joins a step, undo and redo, and whether the file holds the page.
class TestPresetEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captions_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("caption");
        QTest::newRow("route on") << Change([](PresetSetting& s) { s.crosspoints[443] = 1; })
                                  << "Input D12 to Output A3 on";
        QTest::newRow("gain") << Change([](PresetSetting& s) { s.gains[30] = 2; })
                              << "Output D7 gain +10";
        QTest::newRow("input name")
            << Change([](PresetSetting& s) { s.names[1] = "Snare"; }) << "Input D2 name";
        QTest::newRow("output name")
            << Change([](PresetSetting& s) { s.names[47] = "Rec"; }) << "Output A8 name";
        QTest::newRow("address") << Change([](PresetSetting& s) { s.host = "127.0.0.2"; })
                                 << "Address";
        QTest::newRow("several") << Change([](PresetSetting& s) {
            s.crosspoints[0] = 1;
            s.gains[0] = 0;
            s.names[0] = "Kick";
        }) << "3 changes";
    }
    void captions() {
        QFETCH(Change, change);
        QFETCH(QString, caption);
        PresetEdits edits(blank());
        PresetSetting now = blank();
        change(now);
        QVERIFY(edits.edited(now));
        QCOMPARE(edits.undoCaption(), caption);
        QVERIFY(edits.unsaved());
        QVERIFY(!edits.edited(now)); // nothing new
        QVERIFY(sameSetting(*edits.undo(), blank()));
        QCOMPARE(edits.redoCaption(), caption);
        QVERIFY(!edits.unsaved());
        QVERIFY(sameSetting(*edits.redo(), now));
    }

    // Letters typed into one name are one step; another box, or a change
    // taken back in between, starts another; typing back to where it was
    // leaves no step.
    void typingIsOneStep() {
        PresetEdits edits(blank());
        PresetSetting now = blank();
        for (const char* typed : {"V", "Vo", "Vox"}) {
            now.names[0] = QString::fromLatin1(typed);
            QVERIFY(edits.edited(now));
        }
        now.names[1] = QStringLiteral("B");
        QVERIFY(edits.edited(now));
        QCOMPARE(edits.undoCaption(), QStringLiteral("Input D2 name"));
        QCOMPARE(edits.undo()->names[0], QStringLiteral("Vox"));
        QCOMPARE(edits.undo()->names[0], QStringLiteral("Ch 1"));
        QVERIFY(!edits.canUndo());

        PresetEdits back(blank());
        now = blank();
        now.names[2] = QStringLiteral("X");
        QVERIFY(back.edited(now));
        now.names[2] = QStringLiteral("Ch 3");
        QVERIFY(back.edited(now));
        QVERIFY(!back.canUndo());
        QVERIFY(!back.unsaved());
    }

    // A new step forgets what was taken back; Save makes the page what the
    // file holds, and undoing past it is unsaved again.
    void redoForgottenAndSaved() {
        PresetEdits edits(blank());
        PresetSetting one = blank();
        one.crosspoints[1] = 1;
        QVERIFY(edits.edited(one));
        PresetSetting two = one;
        two.crosspoints[2] = 1;
        QVERIFY(edits.edited(two));
        edits.saved();
        QVERIFY(!edits.unsaved());
        QVERIFY(edits.undo());
        QVERIFY(edits.unsaved());
        PresetSetting other = one;
        other.gains[5] = 3;
        QVERIFY(edits.edited(other));
        QVERIFY(!edits.canRedo());
        QVERIFY(sameSetting(edits.current(), other));
        QVERIFY(sameSetting(*edits.undo(), one));
        QVERIFY(sameSetting(*edits.undo(), blank()));
        QVERIFY(!edits.undo());
    }

    // Only the last hundred steps are kept.
    void oldestStepsGo() {
        PresetEdits edits(blank());
        PresetSetting now = blank();
        for (int k = 0; k < int(PresetEdits::Limit) + 5; ++k) {
            now.crosspoints[static_cast<std::size_t>(k)] = 1;
            QVERIFY(edits.edited(now));
        }
        int taken = 0;
        while (edits.undo())
            ++taken;
        QCOMPARE(taken, int(PresetEdits::Limit));
        QCOMPARE(edits.current().crosspoints[4], 1);
        QCOMPARE(edits.current().crosspoints[5], 0);
    }
};

QTEST_APPLESS_MAIN(TestPresetEdits)
#include "tst_preset_edits.moc"
