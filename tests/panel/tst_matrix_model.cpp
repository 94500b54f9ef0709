/*
 * Checks that MatrixModel's setters store a value only when it is in range and different from the
 * current one, then emit their change signal once with the index. Crosspoints, gains, names,
 * marks, looks, protections and the enabled flag are each covered this way. Crosspoint values
 * other than 1 and 2 read as 0, bad gains and gain channels read as -1, and names start as
 * numbered device names.
 */
#include "panel/matrix_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace veskar;

// What the page paints and every reader reads: each change told once, by the
// signal of what changed, and nothing told for a value that stays.
class TestMatrixModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aValueIsToldOnceWhenItChanges_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("told");
        // 443 lies inside the grid; 576 in a later row is already past it.
        QTest::newRow("crosspoint on") << "crosspoint" << 443 << 1 << 1 << true;
        QTest::newRow("crosspoint neither") << "crosspoint" << 0 << 2 << 2 << true;
        // Nothing is told because the stored 0 equals the starting value, so setting 7 changes
        // nothing.
        QTest::newRow("crosspoint anything else is off") << "crosspoint" << 5 << 7 << 0 << false;
        QTest::newRow("crosspoint past the grid") << "crosspoint" << 576 << 1 << 0 << false;
        QTest::newRow("gain entry") << "gain" << 47 << 24 << 24 << true;
        // Gain 25 stores -1 with no signal, which shows -1 is also every gain's starting value.
        QTest::newRow("gain past the list is none") << "gain" << 3 << 25 << -1 << false;
        QTest::newRow("gain past the channels") << "gain" << 48 << 12 << -1 << false;
    }
    void aValueIsToldOnceWhenItChanges() {
        QFETCH(QString, what);
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(int, stored);
        QFETCH(bool, told);
        MatrixModel model;
        const bool crosspoint = what == QLatin1String("crosspoint");
        QSignalSpy spy(&model,
                       crosspoint ? &MatrixModel::crosspointChanged : &MatrixModel::gainChanged);
        const auto set = [&] {
            if (crosspoint)
                model.setCrosspoint(index, value);
            else
                model.setGain(index, value);
        };
        set();
        set(); // the same again is no change
        QCOMPARE(crosspoint ? model.crosspoint(index) : model.gain(index), stored);
        QCOMPARE(spy.size(), told ? 1 : 0);
        if (told)
            QCOMPARE(spy.first().first().toInt(), index);
    }

    void namesStartAsTheDeviceNamesThemAndFollowRenames() {
        MatrixModel model;
        // Index 11 reads "Dante 12": the default names count from one where indices count from
        // zero.
        QCOMPARE(model.name(11), QStringLiteral("Dante 12"));
        QCOMPARE(model.name(ChannelsPerSide + 18), QStringLiteral("Analogue 3"));
        QSignalSpy spy(&model, &MatrixModel::nameChanged);
        model.setName(11, QStringLiteral("Vocals"));
        model.setName(11, QStringLiteral("Vocals"));
        // NameCount is past the last name, so this set is ignored and reading it gives an empty
        // QString.
        model.setName(NameCount, QStringLiteral("nobody"));
        QCOMPARE(model.name(11), QStringLiteral("Vocals"));
        QCOMPARE(model.name(NameCount), QString());
        QCOMPARE(spy.size(), 1);
    }

    // A comparison's marks replace the last ones: only the boxes whose look
    // changed are told.
    void marksAreToldWhereTheyChange() {
        MatrixModel model;
        model.setMarked({1, 2, 3});
        QSignalSpy spy(&model, &MatrixModel::lookChanged);
        // From {1,2,3} to {3,4,999}: 1 and 2 lose their mark, 4 gains one and 3 keeps it. 999 is
        // ignored, so lookChanged fires for 1, 2 and 4 in that order.
        model.setMarked({3, 4, 999});
        QList<int> told;
        for (const auto& call : spy)
            told << call.first().toInt();
        QCOMPARE(told, (QList<int>{1, 2, 4}));
        QVERIFY(model.isMarked(3) && model.isMarked(4) && !model.isMarked(1));
    }

    void looksAndProtectionsAreToldOnce() {
        MatrixModel model;
        QSignalSpy looks(&model, &MatrixModel::lookChanged);
        QSignalSpy guards(&model, &MatrixModel::protectionChanged);
        QSignalSpy enabled(&model, &MatrixModel::enabledChanged);
        // Pending and changed-on-device flags are indexed by ControlId item, so a gain's item and
        // crosspoint 7 are set through the same calls.
        const int gainItem = ControlId::gain(30).item();
        model.setPending(gainItem, true);
        model.setPending(gainItem, true);
        model.setChangedOnDevice(7, true);
        // ItemCount is past the last item and is ignored. The two looks counted come from the
        // first pending set and the changed-on-device flag for 7.
        model.setPending(ControlId::ItemCount, true);
        QCOMPARE(looks.size(), 2);
        QVERIFY(model.isPending(gainItem) && model.isChangedOnDevice(7) && !model.isPending(7));
        model.setProtected(3, true);
        model.setProtected(3, true);
        // Index 25 is refused, so isProtected stays false and only index 3's first set is told.
        model.setProtected(25, true);
        QCOMPARE(guards.size(), 1);
        QVERIFY(model.isProtected(3) && !model.isProtected(25));
        // The model starts enabled; the second setEnabled(false) is no change and emits nothing.
        QVERIFY(model.isEnabled());
        model.setEnabled(false);
        model.setEnabled(false);
        QCOMPARE(enabled.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMatrixModel)
#include "tst_matrix_model.moc"
