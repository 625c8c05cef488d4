#pragma once
#include <QString>
#include <QStringList>

// The command line, read before the application object exists, so that --help, --version and a mistyped
// option answer in the terminal without a display. Qt's own window-system options (-platform, -display, …)
// are accepted and left to the application object.
struct LaunchRequest {
    bool exits = false;    // answered here (help, version, an error); the application does not start
    int exitCode = 0;      // 0 after help and version, 2 after a bad command line
    QString standardOutput;
    QString standardError;
    bool simulate = false;     // --simulate: simulated devices instead of the Bluetooth adapter
    QStringList addresses;     // positional arguments (pedalwick:// addresses), for the running application
};

// `arguments` as the process got them, the program's name first.
LaunchRequest readCommandLine(const QStringList& arguments);
