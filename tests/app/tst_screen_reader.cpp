// What a screen reader is told: a gain list's value in the words the list
// shows, whoever changes it, and a note on the page as it appears, with the
// focus elsewhere. Read through QAccessible, as a platform's bridge reads it.
#include "app/panel_accessibility.h"
#include "protocol/channels.h"
#include "protocol/commands.h"
#include "support/other_controller.h"
#include "support/panel_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <vector>

using namespace veskar;
using test::PanelFixture;
using test::sendElsewhere;

namespace {

// One event as a reader receives it, with the name it reads back at once.
struct Heard {
    QObject* object = nullptr;
    QAccessible::Event type{};
    QString name;
};

// Hears what the panel tells readers. Qt hands its own events (a list's
// value, a widget shown) only to a platform's reader, and offscreen there is
// none: what a reader would then read back is checked through QAccessible.
class Listener {
public:
    Listener() : m_previous(setReaderListener(&Listener::hear)) { s_current = this; }
    ~Listener() {
        setReaderListener(m_previous);
        s_current = nullptr;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::vector<Heard> of(const QObject* object, QAccessible::Event type) const {
        std::vector<Heard> found;
        for (const Heard& h : heard)
            if (h.object == object && h.type == type)
                found.push_back(h);
        return found;
    }

    std::vector<Heard> heard;

private:
    static void hear(QAccessibleEvent* event) {
        Heard h{event->object(), event->type(), {}};
        if (QAccessibleInterface* face = event->accessibleInterface())
            h.name = face->text(QAccessible::Name);
        s_current->heard.push_back(h);
    }

    static inline Listener* s_current = nullptr;
    ReaderListener m_previous;
};

QAccessibleInterface* faceOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// What a reader says for the list's value, asked both ways.
QString spokenValue(QComboBox* list) {
    QAccessibleInterface* face = faceOf(list);
    if (!face || !face->valueInterface())
        return QStringLiteral("<no value interface>");
    const QString asText = face->text(QAccessible::Value);
    const QString asValue = face->valueInterface()->currentValue().toString();
    return asText == asValue ? asText : asText + QStringLiteral(" / ") + asValue;
}

enum class Change {
    OperatorDown,       // the Down key on the list
    ReaderSets,         // a reader sets the value, as the operator asks it to
    DeviceElsewhere,    // another controller changes it, the followed device tells
    RefusedOnProtected, // the operator's Up key on a protected output, put back
};

constexpr int outputGain(int channel) {
    return ChannelsPerSide + channel - 1;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestScreenReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gainValueIsSpokenAsShown_data() {
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("deviceEntry"); // what the device holds at connect
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("argument");
        QTest::addColumn<QString>("after");
        QTest::newRow("+5 from the report, the operator's Down key")
            << 0 << 7 << "+5" << Change::OperatorDown << 0 << "+4";
        QTest::newRow("-10 from the report, a reader sets +3")
            << outputGain(5) << 22 << "-10" << Change::ReaderSets << 3 << "+3";
        QTest::newRow("no entry from the report, a reader sets 0")
            << 3 << -1 << "no value" << Change::ReaderSets << 0 << "0";
        QTest::newRow("0 from the report, -8 from elsewhere")
            << 2 << NeutralGainEntry << "0" << Change::DeviceElsewhere << 20 << "-8";
        QTest::newRow("-3 from the report, refused on a protected output and put back")
            << outputGain(18) << 15 << "-3" << Change::RefusedOnProtected << 18 << "-3";
    }
    void gainValueIsSpokenAsShown() {
        QFETCH(int, gain);
        QFETCH(int, deviceEntry);
        QFETCH(QString, loaded);
        QFETCH(Change, change);
        QFETCH(int, argument);
        QFETCH(QString, after);

        PanelFixture f;
        VESKAR24form& w = *f.window;
        QComboBox* list = w.page().controls().gain(gain);
        QCOMPARE(spokenValue(list), QStringLiteral("0"));
        if (change == Change::DeviceElsewhere)
            w.setFollowDevice(true);
        f.device.state().gains[static_cast<std::size_t>(gain)] = deviceEntry;
        QVERIFY(f.connectAndLoad());
        QCOMPARE(spokenValue(list), loaded);

        switch (change) {
        case Change::OperatorDown:
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            break;
        case Change::ReaderSets:
            faceOf(list)->valueInterface()->setCurrentValue(argument);
            break;
        case Change::DeviceElsewhere:
            QVERIFY(sendElsewhere(f.device.port(),
                                  GainCommand(gain, gainEntryTexts()[std::size_t(argument)])));
            QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex(), argument, 3000);
            break;
        case Change::RefusedOnProtected:
            w.toggleProtection(argument);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Up);
            QCOMPARE(
                w.page().lastNote(),
                QStringLiteral("Output A%1 is protected: nothing was sent.").arg(argument - 16));
            break;
        }
        QCOMPARE(spokenValue(list), after);
        QCOMPARE(list->currentText(), after == QLatin1String("no value") ? QString() : after);
        // The name stays what the list sets, whatever its value.
        QCOMPARE(faceOf(list)->text(QAccessible::Name), w.page().controls().gain(gain)->tip());
    }

    // A reader's text that is no number sets nothing; one that reads as a
    // gain sets it as a number would.
    void aReaderSetsOnlyAGain_data() {
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<QString>("after");
        QTest::newRow("as the list says it") << QVariant(QStringLiteral("+5")) << "+5";
        QTest::newRow("as a number") << QVariant(-7.0) << "-7";
        QTest::newRow("what an empty list says") << QVariant(QStringLiteral("no value")) << "-3";
        QTest::newRow("past the list") << QVariant(13) << "-3";
    }
    void aReaderSetsOnlyAGain() {
        QFETCH(QVariant, asked);
        QFETCH(QString, after);
        PanelFixture f;
        QComboBox* list = f.window->page().controls().gain(1);
        f.window->page().setGainEntry(1, 15);
        QCOMPARE(spokenValue(list), QStringLiteral("-3"));
        faceOf(list)->valueInterface()->setCurrentValue(asked);
        QCOMPARE(spokenValue(list), after);
    }

    // A refusal is told as the page shows it, with the focus on the list the
    // operator changed: the line is a notification that shows (once), names
    // the whole note and alerts, and shows again for the next note. Progress
    // on the line is shown, never announced.
    void aRefusalNoteIsAnnounced() {
        PanelFixture f;
        VESKAR24form& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(f.connectAndLoad());
        QLabel* line = w.page().NoteLine;
        QCOMPARE(faceOf(line)->role(), QAccessible::Notification);
        w.toggleProtection(18); // A2
        w.toggleProtection(1);  // D1

        struct Refusal {
            int gain;
            QString note;
        };
        const std::vector<Refusal> refusals{
            {outputGain(18), QStringLiteral("Output A2 is protected: nothing was sent.")},
            {outputGain(1), QStringLiteral("Output D1 is protected: nothing was sent.")},
        };
        for (const Refusal& refusal : refusals) {
            QComboBox* list = w.page().controls().gain(refusal.gain);
            list->setFocus();
            const bool wasShowing = line->isVisible();
            Listener listener;
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(w.page().lastNote(), refusal.note);
            QVERIFY(list->hasFocus());
            // Qt tells a line it has just shown; one already showing is told here.
            QVERIFY(line->isVisible());
            const auto shown = listener.of(line, QAccessible::ObjectShow);
            QCOMPARE(shown.size(), std::size_t(wasShowing ? 1 : 0));
            if (wasShowing)
                QCOMPARE(shown.front().name, refusal.note);
            const auto alerts = listener.of(line, QAccessible::Alert);
            QCOMPARE(alerts.size(), std::size_t(1));
            QCOMPARE(alerts.front().name, refusal.note);
            QCOMPARE(faceOf(line)->text(QAccessible::Name), refusal.note);
        }

        Listener listener;
        w.page().showProgress(3, 10);
        QVERIFY(line->text().endsWith(QLatin1String("3 of 10")));
        QCOMPARE(faceOf(line)->text(QAccessible::Name), line->text());
        QVERIFY(listener.of(line, QAccessible::Alert).empty());
        QVERIFY(listener.of(line, QAccessible::ObjectShow).empty());
    }

    // A note of several lines shows its first and is read whole; a page not
    // in sight tells nobody, and is read whole once it is.
    void aNoteIsReadWholeWhereItIsSeen() {
        PanelFixture f;
        VESKAR24form& w = *f.window;
        QLabel* line = w.page().NoteLine;
        {
            Listener listener;
            w.page().showNote(QStringLiteral("Loaded Show.vsk\r\nOutput A2 kept its routes"));
            QVERIFY(listener.heard.empty());
        }
        QCOMPARE(line->text(), QStringLiteral("Loaded Show.vsk"));
        QCOMPARE(faceOf(line)->text(QAccessible::Name),
                 QStringLiteral("Loaded Show.vsk; Output A2 kept its routes"));

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(line->isVisible());
        Listener listener;
        w.page().showNote(QStringLiteral("Recalled Scene 2\nOutput D1 kept its routes\n"));
        QCOMPARE(line->text(), QStringLiteral("Recalled Scene 2"));
        const QString whole = QStringLiteral("Recalled Scene 2; Output D1 kept its routes");
        QCOMPARE(faceOf(line)->text(QAccessible::Name), whole);
        for (const auto type : {QAccessible::ObjectShow, QAccessible::Alert}) {
            const auto told = listener.of(line, type);
            QCOMPARE(told.size(), std::size_t(1));
            QCOMPARE(told.front().name, whole);
        }
    }
};

QTEST_MAIN(TestScreenReader)
#include "tst_screen_reader.moc"
