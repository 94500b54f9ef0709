/*
 * Parses the arguments before any GUI exists. It exits with 0 for help or version, and with 2 for
 * a bad argument or for a preset path or scenes folder that fails its check. Only then does it
 * make the application, the prompts and the main window, give the prompts their parent and apply
 * this run's options. Remote control and any connect or preset load are queued for the event loop,
 * so they start after the window has shown.
 */
#include "app/close_on_signal.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "app/real_prompts.h"
#include "app/remote_bridge.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The arguments are read before QApplication exists, so --help, --version and
// a bad argument need no display.
QStringList rawArguments(int argc, char* argv[]) {
    QStringList arguments;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    const veskar::CommandLine line = veskar::parseCommandLine(rawArguments(argc, argv));
    switch (line.outcome) {
    case veskar::CommandLine::Outcome::Help:
        print(stdout, veskar::commandLineUsage());
        return 0;
    case veskar::CommandLine::Outcome::Version:
        print(stdout, QStringLiteral("veskar24 %1\n").arg(QStringLiteral(VESKAR_VERSION)));
        return 0;
    case veskar::CommandLine::Outcome::Error:
        print(stderr,
              QStringLiteral("veskar24: %1\n\n").arg(line.error) + veskar::commandLineUsage());
        return 2;
    case veskar::CommandLine::Outcome::Run:
        break;
    }
    // Each check runs only when its option was given; an empty path means it was not.
    if (!line.presetPath.isEmpty()) {
        if (const QString problem = veskar::presetArgumentProblem(line.presetPath);
            !problem.isEmpty()) {
            print(stderr, QStringLiteral("veskar24: %1\n").arg(problem));
            return 2;
        }
    }

    if (!line.scenesFolder.isEmpty()) {
        if (const QString problem = veskar::scenesArgumentProblem(line.scenesFolder);
            !problem.isEmpty()) {
            print(stderr, QStringLiteral("veskar24: %1\n").arg(problem));
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veskar24"));
    // Settings live in ~/.config/veskar24/veskar24.conf.
    QApplication::setOrganizationName(QStringLiteral("veskar24"));
    QApplication::setApplicationVersion(QStringLiteral(VESKAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("veskar24"));

    const veskar::FontWarmUp fonts;
    veskar::RealPrompts prompts;
    // On the stack: closing it during any wait must end the program cleanly.
    veskar::VESKAR24form window(prompts, nullptr, veskar::devicesForRun(line));
    // The window takes the prompts in its constructor, so the prompts can be given the window as
    // their parent only afterwards.
    prompts.setParentWindow(&window);
    const veskar::CloseOnSignal closeOnSignal(window);
    window.applyRunOptions(line);
    window.show();
    if (!line.scenesFolder.isEmpty())
        window.openScenesForRun(line.scenesFolder);
    // Off unless saved on or asked for this run; a port it cannot have is told.
    QTimer::singleShot(0, &window, [&window, line] {
        window.remote().startAtLaunch(line.remoteControl ? std::optional(line.remotePort)
                                                         : std::nullopt);
    });
    if (!line.hosts.empty() || line.connect || !line.presetPath.isEmpty())
        QTimer::singleShot(0, &window, [&window, line] { window.startFrom(line); });
    // Returns the event loop's exit code; window, prompts and fonts are then destroyed in the
    // reverse order of their declaration.
    return QApplication::exec();
}
