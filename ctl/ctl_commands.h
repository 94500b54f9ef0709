#pragma once

#include "ctl/core/ctl_arguments.h"
#include "ctl/core/ctl_output.h"
#include "presets/preset_file.h"
#include "protocol/device_address.h"
#include "protocol/protected_outputs.h"

#include <QFile>
#include <QTextStream>

#include <array>
#include <optional>
#include <string>

namespace veskar::ctl {

class CtlClient;

// A path or name as the system gave it, as Qt reads it.
inline QString fromSystem(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

// Where a command reports: its results go to `out`, each problem is one line
// on `err` after `prefix` (in a batch, the prefix names the line).
struct CtlStreams {
    QTextStream& out;
    QTextStream& err;
    QString prefix = QStringLiteral("veskar24ctl: ");
};

// The same streams for what the plain client's code says, each part written
// through at once, so that lines keep their order.
class StreamsOutput : public CtlOutput {
public:
    StreamsOutput(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    void out(std::string_view text) override { write(m_out, text); }
    void err(std::string_view text) override { write(m_err, text); }

private:
    static void write(QTextStream& stream, std::string_view text) {
        stream << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        stream.flush();
    }
    QTextStream& m_out;
    QTextStream& m_err;
};

// The preset files a command reads, read and checked before anything is sent.
struct CtlFiles {
    std::optional<PresetSetting> preset; // recall, diff
    std::array<QString, NameCount> names;
    ProtectedOutputs protection; // route, gain, recall: what the panel protects
};

// Reads the files `options` names and the protections kept for `device`, and
// checks that a save's file is new or a regular one; nothing, with the
// reason on stderr, when one cannot be read or written (ExitFile).
std::optional<CtlFiles> readCtlFiles(const CtlOptions& options, const DeviceIdentity& device,
                                     CtlStreams& streams);

// Runs one checked command, not a batch, over a connection already open;
// every line it sends passes the gate of `files.protection`.
int runOnClient(CtlClient& client, const CtlOptions& options, const CtlFiles& files,
                CtlStreams& streams);

// Runs one checked command against the device. Preset files are read and
// checked before the connection opens, so a bad file sends nothing.
int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err);

} // namespace veskar::ctl
