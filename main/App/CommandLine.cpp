/*
 * Turns the process's arguments into a LaunchRequest and leaves acting on it to the caller:
 * nothing is printed and the process is not ended here. The options are declared first and parsed
 * once; then a parse error, help and version are looked at in that order, and the first that
 * applies returns early with exits set. Only when none applies are the simulate flag and the
 * addresses filled in.
 */
#include "App/CommandLine.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const QString program = QStringLiteral("pedalwick");

// Options that QGuiApplication reads itself; declared so that the parser lets them through, kept out of --help.
void acceptQtOptions(QCommandLineParser& parser) {
    // Declared as taking a value, so the parser consumes the next word too: without that, the
    // `xcb` of `-platform xcb` would land among the positional arguments and pass for an address.
    const QStringList withValue{QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
                                QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("display"),
                                QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
                                QStringLiteral("qwindowicon"), QStringLiteral("style"), QStringLiteral("qmljsdebugger")};
    for (const QString& name : withValue) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Takes no value; declared like the others it would swallow the word after it.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
}

}  // namespace

LaunchRequest readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Indoor endurance training with smart bike trainers, treadmills and Bluetooth LE sensors."));
    // Qt's own options come with one dash (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Offer simulated devices instead of the Bluetooth adapter "
                                                     "(also PEDALWICK_SIMULATE=1)."));
    parser.addOption(simulate);
    acceptQtOptions(parser);
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("A pedalwick:// address, handed to the running application."),
                                 QStringLiteral("[address...]"));

    LaunchRequest request;
    // parse() only reports, where process() would print and end the process by itself. The error
    // is checked before any isSet, so `--help --bogus` gives exit code 2 and the error text, not
    // the help.
    if (!parser.parse(arguments)) {
        request.exits = true;
        request.exitCode = 2;
        request.standardError = program + QStringLiteral(": ") + parser.errorText() + QStringLiteral("\nTry '") +
                                program + QStringLiteral(" --help' for the options.\n");
        return request;
    }
    if (parser.isSet(help)) {
        request.exits = true;
        // The usage line names the program as it is called: not the path it was started by, nor the parser's
        // placeholder (it knows the name only once an application object exists).
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // For "Usage: /usr/bin/pedalwick [options]" the name starts at 7 and " [options]" at 25,
        // so 18 characters are replaced. When either marker is absent, the text stays as the
        // parser made it.
        const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
        if (text.startsWith(usage) && options > 0) text.replace(usage.size(), options - usage.size(), program);
        request.standardOutput = text;
        return request;
    }
    if (parser.isSet(version)) {
        request.exits = true;
        // The three literals are joined by the compiler, so PEDALWICK_VERSION has to be a string
        // literal itself.
        request.standardOutput = QStringLiteral("Pedalwick " PEDALWICK_VERSION "\n");
        return request;
    }
    request.simulate = parser.isSet(simulate);
    // The parser skips the first argument, the program's name. The words are not checked here:
    // whatever is no option is passed on as an address.
    request.addresses = parser.positionalArguments();
    return request;
}
