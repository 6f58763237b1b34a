// The sample title file that comes with the package: a dealer loads it as it is.

#include <gtest/gtest.h>

#include <string>

#include "files/browser_test_app.h"
#include "files/title_file.h"

namespace {

TEST(SampleTitleFile, LoadsAsItsTitleAndSavesBackToTheSameBytes) {
    const std::string sample = ScratchFolder::readFile(RV417K_SOURCE_DIR "/share/SAMPLE.TXT");
    ASSERT_EQ(sample.size(), 17u);
    BrowserTestApp b;
    ScratchFolder::writeFile("SAMPLE.TXT", sample);
    b.typeName(TitleFileAction::load, "sample");
    EXPECT_TRUE(b.backAtFileMenu());
    EXPECT_EQ(b.title(), "WELCOME RV417K");
    b.typeName(TitleFileAction::save, "COPY");
    EXPECT_EQ(ScratchFolder::readFile("COPY.TXT"), sample);
}

}  // namespace
