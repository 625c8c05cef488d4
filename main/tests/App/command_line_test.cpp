// The command line as the desktop's programs read it: help and version answer and exit 0, a bad command line
// exits 2 with the reason on standard error, and everything else starts the application.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include "App/CommandLine.hpp"

namespace {

// The first argument is the program's own name, as in argv, so {"--help"} is read as {"pedalwick",
// "--help"}. The list is taken by value, so the caller's copy stays unchanged.
LaunchRequest read(QStringList arguments) {
    arguments.prepend(QStringLiteral("pedalwick"));
    return readCommandLine(arguments);
}

TEST(CommandLineTest, HelpAndVersionAnswerAndExit) {
    for (const char* option : {"--help", "-h", "-?"}) {
        const LaunchRequest help = read({QString::fromLatin1(option)});
        EXPECT_TRUE(help.exits) << option;
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.standardOutput.contains(QStringLiteral("--simulate"))) << help.standardOutput.toStdString();
        EXPECT_TRUE(help.standardOutput.startsWith(QStringLiteral("Usage: pedalwick [options] [address...]\n")))
            << help.standardOutput.toStdString();
        EXPECT_TRUE(help.standardOutput.contains(QStringLiteral("--version")));
        EXPECT_FALSE(help.standardOutput.contains(QStringLiteral("platform"))) << "Qt's own options stay out of it";
        // A null QString equals an empty one, so this asks for no text without caring which of the
        // two it is.
        EXPECT_EQ(help.standardError, QString());
    }
    for (const char* option : {"--version", "-v"}) {
        const LaunchRequest version = read({QString::fromLatin1(option)});
        EXPECT_TRUE(version.exits);
        EXPECT_EQ(version.exitCode, 0);
        // The version macro is a string literal, joined to its neighbours at compile time, so the
        // whole output must match, including the newline.
        EXPECT_EQ(version.standardOutput, QStringLiteral("Pedalwick " PEDALWICK_VERSION "\n"));
    }
}

TEST(CommandLineTest, ABadCommandLineExitsWithStatus2AndSaysWhy) {
    struct Case {
        QStringList arguments;
        QString reason;
    };
    // An unknown option is named without its dashes, while a missing or unexpected value is
    // reported with the option as typed. "--simulat" shows that a shortened name is not completed
    // to "--simulate", and "--help-all", which Qt's parser can add beside its help option, is
    // refused here.
    const Case cases[] = {
        {{QStringLiteral("--simulat")}, QStringLiteral("Unknown option 'simulat'.")},
        {{QStringLiteral("-x")}, QStringLiteral("Unknown option 'x'.")},
        {{QStringLiteral("--simulate=yes")}, QStringLiteral("Unexpected value after '--simulate'.")},
        {{QStringLiteral("-platform")}, QStringLiteral("Missing value after '-platform'.")},
        {{QStringLiteral("--help-all")}, QStringLiteral("Unknown option 'help-all'.")},
    };
    for (const Case& c : cases) {
        const LaunchRequest bad = read(c.arguments);
        EXPECT_TRUE(bad.exits) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_EQ(bad.standardOutput, QString());
        // The whole message is compared: for "-x" it is "pedalwick: Unknown option 'x'." and then
        // the hint on a line of its own.
        EXPECT_EQ(bad.standardError, QStringLiteral("pedalwick: ") + c.reason +
                                         QStringLiteral("\nTry 'pedalwick --help' for the options.\n"));
    }
}

TEST(CommandLineTest, OptionsAndAddressesStartTheApplication) {
    // An empty list leaves just the program name, which is a plain start with no addresses.
    const LaunchRequest plain = read({});
    EXPECT_FALSE(plain.exits);
    EXPECT_FALSE(plain.simulate);
    EXPECT_EQ(plain.addresses, QStringList());

    const LaunchRequest simulated = read({QStringLiteral("--simulate")});
    EXPECT_FALSE(simulated.exits);
    EXPECT_TRUE(simulated.simulate);

    // Qt's own window-system options pass (the application object reads them), and so do addresses.
    const QString callback = QStringLiteral("pedalwick://oauth-callback?code=abc&state=1");
    // "xcb" has to be consumed as the value of "-platform". Were that option merely skipped, "xcb"
    // would be left over as an address, and the comparison with the single callback below would
    // fail. The callback comes last and keeps its query, "&" included.
    const LaunchRequest handed =
        read({QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--simulate"), callback});
    EXPECT_FALSE(handed.exits) << handed.standardError.toStdString();
    EXPECT_TRUE(handed.simulate);
    EXPECT_EQ(handed.addresses, QStringList{callback});
}

}  // namespace
