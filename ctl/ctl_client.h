#pragma once

#include "protocol/link_timings.h"
#include "protocol/reply_settler.h"

#include <QString>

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

    // Connects and sends "ackon"; false with error() set when that fails.
    bool open(const QString& host, quint16 port);
    // Sends one command line (with its CR LF) and waits for its "OK".
    bool command(std::string_view line);
    // Sends "status" and waits for the whole report.
    std::optional<std::string> status();
    // Sends "status" and keeps the link open at least this long, reading
    // what comes; the report may take longer, as it may after "status".
    std::optional<std::string> statusAfterPause(int milliseconds);
    void close();
    // One line for stderr when something failed.
    const QString& error() const { return m_error; }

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
    void drain();
    bool connectTo(const QString& host, quint16 port);
    static QString shown(std::string_view line);

    int m_fd = -1;
    bool m_gone = true;
    std::string m_read;
    ReplyAssembler m_reply;
    ReplySettler m_settler{m_reply};
    std::string m_report;
    QString m_error;
};

} // namespace veskar::ctl
