#pragma once

#include "protocol/device_address.h"
#include "protocol/link_timings.h"
#include "protocol/matrix_setting.h"
#include "protocol/protection_gate.h"
#include "protocol/reply_settler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskar::ctl {

// A blocking link to the device for one short run: every wait blocks on the
// socket until bytes come or its deadline passes. A plain socket rather than
// Qt Network: loading that library alone took longer than a script's whole
// batch of routes.
class CtlClient {
public:
    CtlClient() = default;
    CtlClient(const CtlClient&) = delete;
    CtlClient& operator=(const CtlClient&) = delete;
    ~CtlClient() { close(); }

    static constexpr int ConnectWaitMs = LinkTimings{}.connectWaitMs; // as long as the panel waits
    // Replies are waited for by the panel's own watchdog: an answer within a
    // second, a report for as long as it keeps coming.
    static constexpr auto AnswerWaitMs = ReplyWatchdog::AnswerSilenceMs;
    static constexpr auto ReportSilenceMs = ReplyWatchdog::ReportSilenceMs;

    // Connects to the device and sends "ackon"; false with error() set when
    // that fails.
    bool open(const DeviceIdentity& device);
    // The device's protections: every command line passes its gate before
    // it is written, whichever part of the client sends it.
    void setGate(const ProtectionGate& gate) { m_gate = gate; }
    // Sends one command line (with its CR LF) and waits for its "OK". A line
    // the gate refuses is not sent: false, with refused() and error() set.
    bool command(std::string_view line);
    bool refused() const { return m_refused; }
    // Sends "status" and waits for the whole report.
    std::optional<std::string> status();
    // Sends "status" and keeps the link open at least this long, reading
    // what comes; the report may take longer, as it may after "status".
    std::optional<std::string> statusAfterPause(int milliseconds);
    void close();
    // One line for stderr when something failed.
    const std::string& error() const { return m_error; }

private:
    enum class Want { Answer, Report };
    // Until the command just written is paid, or the watchdog says the device
    // is lost.
    bool waitFor(Want want);
    // What the first thing settled after a write means for it.
    bool settledAs(Settlement& settlement, Want want);
    // Writes one command line, which owes `owed`.
    bool write(std::string_view line, ReplyWatchdog::Owed owed);
    std::int64_t nowMs() const;
    // Blocks until bytes come, the peer goes or the deadline passes; what
    // came is in m_read. False when the peer went.
    bool readSome(int milliseconds);
    // Reads and drops what is waiting now.
    void drain();
    // After a reply settled: whether more came than it.
    void noteStrays();
    bool connectTo(const DeviceIdentity& device);
    // What the device holds as far as this run has read it.
    void read(const std::string& report);
    void answered(std::string_view line);
    static std::string shown(std::string_view line);

    int m_fd = -1;
    bool m_gone = true;
    std::string m_read;
    ReplyAssembler m_reply;
    ReplySettler m_settler{m_reply};
    std::string m_report;
    std::string m_error;
    ProtectionGate m_gate;
    bool m_refused = false;
    // The device sent more than was owed on this connection: before each
    // command from then on, what is waiting is read and dropped.
    bool m_strays = false;
    // Nothing until a report was read: an input gain is then refused.
    std::optional<MatrixSetting> m_known;
};

} // namespace veskar::ctl
