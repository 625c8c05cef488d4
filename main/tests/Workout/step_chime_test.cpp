// The plan step chime: shipped with the application, and silent with one warning where there is no sound.
#include <gtest/gtest.h>

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>

#include "Workout/StepChime.hpp"
#include "support/log_capture.hpp"

namespace {

// Checks that the chime is built into the application's resources as a small WAVE file, and that
// playing it without an audio output warns a single time.
TEST(StepChime, TheChimeIsShippedAsAShortWave) {
    QFile chime(QStringLiteral(":/sounds/step-chime.wav"));
    ASSERT_TRUE(chime.open(QIODevice::ReadOnly));
    const QByteArray bytes = chime.readAll();
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    // A RIFF file holds its tag in bytes 0 to 3, a size in 4 to 7 and the form type in 8 to 11.
    EXPECT_EQ(bytes.mid(8, 4), "WAVE");
    EXPECT_LT(bytes.size(), 200'000);
    EXPECT_EQ(StepChime::source().toString(), QStringLiteral("qrc:/sounds/step-chime.wav"));
}

TEST(StepChime, WithoutAnAudioOutputItWarnsOnceAndStaysSilent) {
    if (!QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "this computer has an audio output";
    testing_support::LogCapture capture;
    StepChime chime;
    chime.play();
    chime.play();
    chime.play();
    EXPECT_FALSE(chime.audible());
    // Three plays, one message: the later ones must not repeat it.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"No audio output: the step chime stays silent"}));
}

}  // namespace
