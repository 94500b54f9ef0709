// Which preset of a scene goes to which device, and what is left out and why.
#include "presets/scene_plan.h"
#include "support/preset_files.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace veskar;

namespace {

// "Stage=127.0.0.5,FOH=127.0.0.6"
std::vector<SceneDevice> devicesOf(const QString& text) {
    // Each comma-separated part is "name=address". section(u'=', 1) keeps everything after the
    // first '=', and SkipEmptyParts makes empty text give no devices.
    std::vector<SceneDevice> out;
    for (const QString& d : text.split(u',', Qt::SkipEmptyParts))
        out.push_back({d.section(u'=', 0, 0), d.section(u'=', 1)});
    return out;
}

// "a.vsk@127.0.0.5;bad.vsk!": a preset holding that address, or a file that
// is no preset.
void writeFiles(const QTemporaryDir& dir, const QString& files) {
    // Empty text writes nothing, which is how the "empty folder" and "file missing" rows get a
    // bare folder.
    for (const QString& f : files.split(u';', Qt::SkipEmptyParts)) {
        // A trailing '!' marks a file that is no preset. The name without the '!' gets one line of
        // plain text, so reading it fails the check.
        if (f.endsWith(u'!')) {
            QFile file(dir.filePath(f.chopped(1)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a preset\r\n");
            continue;
        }
        PresetSetting preset;
        // The text after '@' becomes the preset's host. "act_1_foh.VSK@" gives an empty host, so
        // only its name can tie it to a device.
        preset.host = f.section(u'@', 1);
        test::writePreset(dir, f.section(u'@', 0, 0), preset);
    }
}

// "Stage<a.vsk | FOH: no preset for it | bad.vsk: fails the check", with a
// check's own words left out; a device a preset was meant for but cannot
// be used is "FOH: meant, ...".
QString describe(const std::vector<SceneDevice>& devices, const ScenePlan& plan) {
    const auto name = [&](int d) { return devices[static_cast<std::size_t>(d)].name; };
    // Cuts a reason just after "fails the check" (15 characters), so the expected strings do not
    // depend on the check's own words. A reason without the phrase passes unchanged.
    const auto shortly = [](QString why) {
        const qsizetype cut = why.indexOf(QLatin1String("fails the check"));
        return cut < 0 ? why : why.left(cut + 15);
    };
    QStringList out;
    // Recalls come first, then skipped devices, then set-aside files, each in the plan's own
    // order. The expected strings rely on this order.
    for (const ScenePlan::Recall& r : plan.recalls)
        out << name(r.device) + u'<' + QFileInfo(r.path).fileName() + u'@' + r.setting.host;
    for (const ScenePlan::Skipped& s : plan.skipped)
        out << name(s.device) + (s.claimed ? QStringLiteral(": meant, ") : QStringLiteral(": ")) +
                   shortly(s.why);
    for (const ScenePlan::SetAside& a : plan.setAside)
        out << QFileInfo(a.path).fileName() + QStringLiteral(": ") + shortly(a.why);
    return out.join(QStringLiteral(" | "));
}

const QString Two = QStringLiteral("Stage=127.0.0.5,FOH=127.0.0.6");

} // namespace

class TestScenePlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plan_data() {
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("entry"); // empty: the folder
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& devices, const char* files,
                            const char* entry, const char* expected) {
            QTest::newRow(name) << devices << QString::fromUtf8(files) << QString::fromUtf8(entry)
                                << QString::fromUtf8(expected);
        };
        // Files are matched by address whatever their name order, so b.vsk goes to Stage although
        // a.vsk sorts first.
        row("by address", Two, "a.vsk@127.0.0.6;b.vsk@127.0.0.5", "",
            "Stage<b.vsk@127.0.0.5 | FOH<a.vsk@127.0.0.6");
        row("by name", Two, "Act 1 - Stage.vsk@127.0.0.9;act_1_foh.VSK@", "",
            "Stage<Act 1 - Stage.vsk@127.0.0.9 | FOH<act_1_foh.VSK@");
        row("address and name agree", Two, "Stage.vsk@127.0.0.5", "",
            "Stage<Stage.vsk@127.0.0.5 | FOH: no preset for it");
        row("address ignoring case", "Stage=Rack.local,FOH=127.0.0.6", "s.vsk@rack.LOCAL", "",
            "Stage<s.vsk@rack.LOCAL | FOH: no preset for it");
        row("address spelt otherwise", Two, "a.vsk@127.0.0.06;b.vsk@127.5", "",
            "Stage<b.vsk@127.5 | FOH<a.vsk@127.0.0.06");
        // "Backstage" does not name Stage, because the device name must stand apart from the rest
        // of the file name.
        row("name inside a word", Two, "Backstage.vsk@127.0.0.9", "",
            "Stage: no preset for it | FOH: no preset for it | Backstage.vsk: matches no device");
        // Stage.vsk by name and a.vsk by address both claim Stage. Neither is recalled, and Stage
        // is listed as meant with both files named.
        row("two claim one", Two, "Stage.vsk@127.0.0.9;a.vsk@127.0.0.5;b.vsk@127.0.0.6", "",
            "FOH<b.vsk@127.0.0.6 | Stage: meant, 2 presets claim it: Stage.vsk, a.vsk");
        // The address points to Stage and the name to FOH, so the file is set aside instead of
        // being given to either.
        row("address of one, name of the other", Two, "FOH.vsk@127.0.0.5", "",
            "Stage: no preset for it | FOH: no preset for it | "
            "FOH.vsk: matches more than one device: Stage, FOH");
        row("two names", Two, "Stage and FOH.vsk@127.0.0.9", "",
            "Stage: no preset for it | FOH: no preset for it | "
            "Stage and FOH.vsk: matches more than one device: Stage, FOH");
        row("named but no preset", Two, "FOH.vsk!;b.vsk@127.0.0.5", "",
            "Stage<b.vsk@127.0.0.5 | FOH: meant, its preset FOH.vsk fails the check | "
            "FOH.vsk: fails the check");
        row("unnamed and no preset", Two, "x.vsk!", "",
            "Stage: no preset for it | FOH: no preset for it | x.vsk: fails the check");
        row("hidden and other files", Two,
            ".Stage.vsk@127.0.0.5;Stage.txt@127.0.0.5;.vsk@127.0.0.5", "",
            "Stage: no preset for it | FOH: no preset for it");
        row("empty folder", Two, "", "", "Stage: no preset for it | FOH: no preset for it");
        // With a file as the entry, only that file is planned. Any device it does not reach has no
        // preset.
        row("file by address", Two, "b.vsk@127.0.0.6", "b.vsk",
            "FOH<b.vsk@127.0.0.6 | Stage: no preset for it");
        row("file of no device", Two, "c.vsk@127.0.0.9", "c.vsk",
            "Stage: no preset for it | FOH: no preset for it | c.vsk: no device at 127.0.0.9");
        // For a single file the address decides over the name, so FOH.vsk at Stage's address goes
        // to Stage.
        row("file named but not by address", Two, "FOH.vsk@127.0.0.5", "FOH.vsk",
            "Stage<FOH.vsk@127.0.0.5 | FOH: no preset for it");
        // With one device, a single file goes to it whatever address it holds.
        row("file, one device, any address", "Stage=127.0.0.5", "c.vsk@127.0.0.9", "c.vsk",
            "Stage<c.vsk@127.0.0.9");
        row("file no preset", "Stage=127.0.0.5", "c.vsk!", "c.vsk",
            "Stage: no preset for it | c.vsk: fails the check");
        // A missing file is set aside with the system's error text.
        row("file missing", "Stage=127.0.0.5", "", "gone.vsk",
            "Stage: no preset for it | gone.vsk: cannot be read: No such file or directory");
    }
    void plan() {
        QFETCH(QString, devices);
        QFETCH(QString, files);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        writeFiles(dir, files);
        const auto list = devicesOf(devices);
        const ScenePlan plan = planScene(list, entry.isEmpty() ? dir.path() : dir.filePath(entry));
        QCOMPARE(describe(list, plan), expected);
    }

    // A FIFO named as a preset is named as unreadable at once, never waited
    // on; past the limit, presets are set aside unread.
    void unreadableAndTooMany() {
        QTemporaryDir dir;
        // Opening a FIFO for reading waits for a writer, so planning must name it unreadable
        // without waiting on it.
        QCOMPARE(::mkfifo(dir.filePath("Stage.vsk").toLocal8Bit().constData(), 0600), 0);
        // In name order: 01..63, the FIFO the 64th, "zz" one too many.
        test::writePreset(dir, QStringLiteral("zz.vsk"), PresetSetting{});
        for (int n = 1; n < ScenePresetLimit; ++n)
            test::writePreset(dir, QStringLiteral("%1.vsk").arg(n, 2, 10, QChar(u'0')),
                              PresetSetting{});
        const auto list = devicesOf(Two);
        const QString plan = describe(list, planScene(list, dir.path()));
        QVERIFY2(
            plan.contains(QLatin1String("Stage: meant, its preset Stage.vsk cannot be read: ")),
            qPrintable(plan));
        QVERIFY(plan.contains(QLatin1String("Stage.vsk: cannot be read: ")));
        QVERIFY(plan.contains(QLatin1String("FOH: no preset for it")));
        // Each of the ScenePresetLimit - 1 numbered files holds an empty host and a name of no
        // device, so each is listed as matching none.
        QCOMPARE(plan.count(QLatin1String(": matches no device")), ScenePresetLimit - 1);
        QVERIFY(plan.contains(QLatin1String("zz.vsk: more than 64 presets in the scene")));
    }
};

QTEST_GUILESS_MAIN(TestScenePlan)
#include "tst_scene_plan.moc"
