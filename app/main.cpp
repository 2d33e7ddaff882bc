// pondwords: the window, or with --headless the game run as fast as it goes (or at real time).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/frame_pacer.h"
#include "app/options.h"
#include "app/session.h"
#include "app/status_line.h"
#ifdef PW_HAVE_WINDOW
#include "app/window_driver.h"
#endif

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

int runHeadless(pw::Options options) {
    if (!options.screenshotFile.empty())
        std::fprintf(stderr, "pondwords: --screenshot needs the window; ignored with --headless\n");
    // Watched in a terminal: a status line, and the debug log off the terminal (a
    // redirected stderr keeps it, as before).
    std::unique_ptr<pw::StatusLine> status;
    if (pw::wantsStatusLine(options)) {
        status = std::make_unique<pw::StatusLine>(stdout);
        if (options.logFile.empty() && ::isatty(STDERR_FILENO)) {
            std::string reason;
            options.logFile = pw::terminalLogFile(reason);
            if (options.logFile.empty()) {
                status->line("pondwords: no debug log this run (" + reason + "); --log FILE keeps one");
                options.logFile = "/dev/null";
            } else {
                status->line("debug log: " + options.logFile);
            }
        }
    }
    pw::Session session(options);
    if (status) session.say = [&status](const std::string& line) { status->line(line); };
    std::string error;
    if (!session.start(error)) {
        // Script errors carry their own "script:LINE:" prefix.
        if (error.rfind("script:", 0) == 0)
            std::fprintf(stderr, "%s\n", error.c_str());
        else
            std::fprintf(stderr, "pondwords: %s\n", error.c_str());
        return 2;
    }
    // Settings are written through at every change, so stopping between frames loses nothing.
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a closed terminal pipe is not a reason to lose the state file

    constexpr double kFrame = 1.0 / 60.0;
    std::optional<pw::FramePacer> pacer;
    if (options.realPace) pacer.emplace(kFrame);
    while (stopSignal == 0 && session.step(kFrame)) {
        if (status) status->update(session);
        if (pacer) pacer->wait();
    }
    if (status) status->end(session);
    int code = session.finish();
    if (stopSignal != 0) code = 128 + int(stopSignal);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    pw::OptionsResult parsed = pw::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "pondwords: %s\n", parsed.error.c_str());
        return 2;
    }
    const pw::Options& options = parsed.options;
    if (options.help) {
        std::fputs(pw::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("pondwords %s\n", PW_VERSION);
        return 0;
    }
    if (options.headless) return runHeadless(options);
#ifdef PW_HAVE_WINDOW
    return pw::runWindowed(options);
#else
    std::fprintf(stderr, "pondwords: built without a window; use --headless\n");
    return 1;
#endif
}
