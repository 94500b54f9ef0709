/*
 * Turns one scene entry into a ScenePlan. planScene sends a folder to planFolder and anything else
 * to planFile, and both read each preset whole through readScenePreset before choosing its device.
 * A file goes to the device whose address it holds, or to the only device when there is just one.
 * In a folder, each file is matched by address and by device name as a whole word, and the matches
 * are gathered per device. A second pass then gives each device one recall or one skipped entry,
 * while files that match no single device, or cannot be used, go to setAside with their reason.
 */
#include "presets/scene_plan.h"

#include "presets/preset_reader.h"
#include "protocol/device_address.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <variant>

namespace veskar {

namespace {

// The preset at `path` read whole, or why it cannot be used.
std::variant<PresetSetting, QString> readScenePreset(const QString& path) {
    // openPresetFile fills `reason` only when it fails, and `reason` lives only inside the if, so
    // the refusal text is built there.
    QFile file;
    if (QString reason; !openPresetFile(file, path, reason))
        return QStringLiteral("cannot be read: %1").arg(reason);
    // A PresetRead that tests false carries the problem; only a true one has a setting to take.
    PresetRead read = readPreset(file);
    if (!read)
        return QStringLiteral("fails the check: %1").arg(problemText(read.problem));
    return std::move(*read.setting);
}

// Letters and digits of any script join a word, so spaces, dashes and other punctuation separate
// words.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

// Whether `base` holds `name` as a word of its own, ignoring case.
bool holdsName(const QString& base, const QString& name) {
    // An empty device name claims no file by name.
    if (name.isEmpty())
        return false;
    // Every case-insensitive hit is tried, so a later whole-word hit still counts after one inside
    // a word: in "Backstage Stage" with "Stage", the hit at 4 follows "k" and fails, while the hit
    // at 10 follows a space and ends the text, so it matches.
    for (qsizetype at = base.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = base.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + name.size();
        if ((at == 0 || !isWordCharacter(base[at - 1])) &&
            (end == base.size() || !isWordCharacter(base[end])))
            return true;
    }
    return false;
}

// An address as the connection reaches it ("127.1" is 127.0.0.1, a host
// name in any case is one host); what is no address as it is written.
QString reached(const QString& text) {
    // readDeviceAddress gives one text for two spellings of one address, so they compare equal;
    // text it refuses falls back to trimmed lower case, so even that matches whatever its case.
    const AddressReading reading = readDeviceAddress(text.trimmed().toStdString());
    return reading.kind == AddressReading::Kind::Refused ? text.trimmed().toLower()
                                                         : QString::fromStdString(reading.text);
}

// A blank host never matches, not even a blank device address, so a preset without a host claims
// no device by address.
bool sameAddress(const QString& a, const QString& b) {
    return !a.trimmed().isEmpty() && reached(a) == reached(b);
}

// `which` holds indices into `devices`, and its names are joined in that order.
QString namesOf(const std::vector<SceneDevice>& devices, const std::vector<int>& which) {
    QStringList names;
    for (int d : which)
        names << devices[static_cast<std::size_t>(d)].name;
    return names.join(QStringLiteral(", "));
}

// A file a folder scene gives to one device, kept until all files are seen so that two claims on
// one device can be found.
struct Claim {
    QString path;
    std::optional<PresetSetting> setting; // nothing when the file cannot be used
    QString problem;
};

void planFile(const std::vector<SceneDevice>& devices, const QString& path, ScenePlan& plan) {
    auto read = readScenePreset(path);
    // An unusable file is set aside and every device is skipped as having none; these skips are
    // not marked claimed.
    if (auto* why = std::get_if<QString>(&read)) {
        plan.setAside.push_back({path, *why});
        for (int d = 0; d < static_cast<int>(devices.size()); ++d)
            plan.skipped.push_back({d, QStringLiteral("no preset for it")});
        return;
    }
    PresetSetting& setting = std::get<PresetSetting>(read);
    // A single device takes the file whatever host it names; with several, the first device whose
    // address matches wins and the loop stops there.
    int target = devices.size() == 1 ? 0 : -1;
    for (int d = 0; target < 0 && d < static_cast<int>(devices.size()); ++d)
        if (sameAddress(setting.host, devices[static_cast<std::size_t>(d)].address))
            target = d;
    // With no match, the host in the message is cut to 80 characters and every device is skipped
    // below.
    if (target < 0)
        plan.setAside.push_back(
            {path, QStringLiteral("no device at %1").arg(setting.host.trimmed().left(80))});
    for (int d = 0; d < static_cast<int>(devices.size()); ++d) {
        // At most one device is the target, so the setting is moved into a single recall.
        if (d == target)
            plan.recalls.push_back({d, path, std::move(setting)});
        else
            plan.skipped.push_back({d, QStringLiteral("no preset for it")});
    }
}

void planFolder(const std::vector<SceneDevice>& devices, const QString& folder, ScenePlan& plan) {
    // System too: a FIFO or a dangling link named as a preset is named as
    // unreadable, not passed over in silence.
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.vsk")}, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // One list of claims per device, indexed like `devices`.
    std::vector<std::vector<Claim>> claims(devices.size());
    // Counts the files that pass the name test, in name order; with the limit of 64, the 65th such
    // file and every one after it is set aside unread.
    int read = 0;
    for (const QFileInfo& info : files) {
        const QString path = info.filePath();
        const QString base = info.completeBaseName();
        // The suffix is tested again here, ignoring case, and a name with nothing before its last
        // dot is passed over.
        if (!info.fileName().endsWith(QStringLiteral(".vsk"), Qt::CaseInsensitive) ||
            base.isEmpty())
            continue;
        if (++read > ScenePresetLimit) {
            plan.setAside.push_back(
                {path, QStringLiteral("more than %1 presets in the scene").arg(ScenePresetLimit)});
            continue;
        }
        // The file is read before matching so its address can count; an unreadable file can still
        // be claimed by its name.
        auto preset = readScenePreset(path);
        const auto* setting = std::get_if<PresetSetting>(&preset);
        // Who the file is for: by the address it holds, and by its name.
        std::vector<int> matched;
        for (int d = 0; d < static_cast<int>(devices.size()); ++d) {
            const SceneDevice& device = devices[static_cast<std::size_t>(d)];
            if ((setting && sameAddress(setting->host, device.address)) ||
                holdsName(base, device.name))
                matched.push_back(d);
        }
        // A file that matches two devices, by address and name or by two names, claims none: with
        // devices Stage and Front, "Stage Front.vsk" is set aside naming both.
        if (matched.size() > 1) {
            plan.setAside.push_back({path, QStringLiteral("matches more than one device: %1")
                                               .arg(namesOf(devices, matched))});
            continue;
        }
        // A readable file that matches no one is reported as such; an unreadable one carries its
        // read failure instead.
        if (matched.empty()) {
            plan.setAside.push_back(
                {path, setting ? QStringLiteral("matches no device") : std::get<QString>(preset)});
            continue;
        }
        Claim claim{path, std::nullopt, {}};
        if (setting)
            claim.setting = std::move(std::get<PresetSetting>(preset));
        else
            claim.problem = std::get<QString>(preset);
        // `matched` holds exactly one index here.
        claims[static_cast<std::size_t>(matched.front())].push_back(std::move(claim));
    }
    for (int d = 0; d < static_cast<int>(devices.size()); ++d) {
        std::vector<Claim>& mine = claims[static_cast<std::size_t>(d)];
        // A device with no claim is skipped without the claimed mark.
        if (mine.empty()) {
            plan.skipped.push_back({d, QStringLiteral("no preset for it")});
        } else if (mine.size() > 1) {
            QStringList names;
            for (const Claim& c : mine)
                names << QFileInfo(c.path).fileName();
            plan.skipped.push_back({d,
                                    QStringLiteral("%1 presets claim it: %2")
                                        .arg(mine.size())
                                        .arg(names.join(QStringLiteral(", "))),
                                    true});
        } else if (!mine.front().setting) {
            // A single claim whose file cannot be used is set aside and also skipped as claimed,
            // so the file and the device each show the reason.
            plan.setAside.push_back({mine.front().path, mine.front().problem});
            plan.skipped.push_back(
                {d,
                 QStringLiteral("its preset %1 %2")
                     .arg(QFileInfo(mine.front().path).fileName(), mine.front().problem),
                 true});
        } else {
            // Recalls are added while walking the devices in order, which keeps them in the
            // devices' order.
            plan.recalls.push_back({d, mine.front().path, std::move(*mine.front().setting)});
        }
    }
}

} // namespace

ScenePlan planScene(const std::vector<SceneDevice>& devices, const QString& entry) {
    ScenePlan plan;
    const QFileInfo info(entry);
    // Only a directory becomes a folder scene; any other path, including one that does not exist,
    // is planned as a file, and its read failure is reported.
    if (info.isDir())
        planFolder(devices, entry, plan);
    else
        planFile(devices, entry, plan);
    return plan;
}

} // namespace veskar
