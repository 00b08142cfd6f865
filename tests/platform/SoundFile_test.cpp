#include "platform/SoundFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"

namespace platform {
namespace sound_file_test {

constexpr uint32_t kFlags = kSoundFileName | kSoundAsync | kSoundNoDefault;

// The smallest WAV: the header and an empty data chunk of 8-bit mono.
std::string EmptyWave() {
  std::string wave(
      "RIFF\x24\0\0\0WAVEfmt "
      "\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0",
      44);
  return wave;
}

TEST(SoundFile, WavesAreRecordedWithoutAnOutputAndBadFilesFail) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"tick.wav"), EmptyWave()));
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"text.wav"), "not a sound at all, just words"));
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"short.wav"), "RIFF"));
  ResetRecordedSounds();
  struct Case {
    const char16_t* name;
    bool plays;
  };
  const Case cases[] = {{u"tick.wav", true},
                        {u"missing.wav", false},
                        {u"text.wav", false},
                        {u"short.wav", false},
                        {u"", false}};
  for (const Case& c : cases) {
    const std::u16string path = c.name[0] != 0 ? folder.File(c.name) : std::u16string();
    EXPECT_EQ(PlaySoundFile(path, kFlags), c.plays) << Utf16ToUtf8(c.name);
  }
  // Backslashes of the handheld's paths name the same file.
  std::u16string windowsStyle = folder.File(u"tick.wav");
  const size_t slash = windowsStyle.rfind(u'/');
  windowsStyle[slash] = u'\\';
  EXPECT_TRUE(PlaySoundFile(windowsStyle, kFlags));
  EXPECT_EQ(SoundAttempts(), 6);
  ASSERT_EQ(RecordedSounds().size(), 2u);
  EXPECT_EQ(RecordedSounds()[0], folder.File(u"tick.wav"));
  ResetRecordedSounds();
  EXPECT_EQ(SoundAttempts(), 0);
  EXPECT_TRUE(RecordedSounds().empty());
}

// What the output was handed, and whether it takes the sound.
std::string g_heard;
bool g_takes = true;
bool Output(const std::string& wav) {
  g_heard = wav;
  return g_takes;
}

TEST(SoundFile, AnOutputThatTakesTheWaveLeavesNothingRecorded) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"tick.wav"), EmptyWave()));
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"text.wav"), "not a sound"));
  ResetRecordedSounds();
  SetSoundOutput(&Output);
  g_takes = true;
  g_heard.clear();
  EXPECT_TRUE(PlaySoundFile(folder.File(u"tick.wav"), kFlags));
  EXPECT_EQ(g_heard, EmptyWave());
  EXPECT_TRUE(RecordedSounds().empty());
  // A file that is no WAV never reaches the output.
  g_heard.clear();
  EXPECT_FALSE(PlaySoundFile(folder.File(u"text.wav"), kFlags));
  EXPECT_TRUE(g_heard.empty());
  // An output that refuses (no device opened): the call is recorded as without one.
  g_takes = false;
  EXPECT_TRUE(PlaySoundFile(folder.File(u"tick.wav"), kFlags));
  SetSoundOutput(nullptr);
  ASSERT_EQ(RecordedSounds().size(), 1u);
  EXPECT_EQ(SoundAttempts(), 3);
  ResetRecordedSounds();
}

}  // namespace sound_file_test
}  // namespace platform
