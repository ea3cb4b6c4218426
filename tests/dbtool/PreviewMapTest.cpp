// The map of kalvoreth-db preview as a browser shows it: headless Chromium opens it and must
// neither refuse it as XML nor log a console error. Runs where the build names a browser
// (KALVORETH_CHROMIUM, /usr/bin/chromium on Linux) and it is installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChromium = KALVORETH_CHROMIUM;

TEST(PreviewMapTest, OpensInChromiumWithoutErrors) {
  if (kChromium.empty() || !fs::exists(kChromium)) GTEST_SKIP() << "no browser to show the map in";
  const TempDir box;
  const SampleInstallation sample = SampleInstallation::Make(box.Path() / "sim");

  // Every kind of panel: maps, a database without coordinates, a stop and files not reached.
  ToolRun preview;
  preview.arguments = {"preview", "-1"};
  for (const SampleDex& dex : sample.DexFiles()) preview.arguments.push_back(dex.path.string());
  preview.arguments.push_back(box / "MISSING.DEX");
  preview.arguments.push_back(sample.Dex("NAVAID.DEX").path.string());
  preview.arguments.insert(preview.arguments.end(), {"--svg", box / "map.svg"});
  preview.simulatorDirectory = (box.Path() / "sim").string();
  preview.environment["XDG_CONFIG_HOME"] = box / "config";
  const ToolResult previewed = RunTool(KALVORETH_DB_BINARY, preview);
  ASSERT_EQ(previewed.exitStatus, 1) << previewed.standardError;  // the run stops at MISSING.DEX

  ToolRun browser;
  browser.arguments = {"--headless",
                       "--no-sandbox",
                       "--disable-gpu",
                       "--disable-quic",
                       "--no-first-run",
                       "--disable-background-networking",
                       "--disable-component-update",
                       "--disable-sync",
                       "--user-data-dir=" + (box / "chromium"),
                       "--enable-logging=stderr",
                       "--v=0",
                       "--dump-dom",
                       "file://" + (box / "map.svg")};
  const ToolResult shown = RunTool(std::string(kChromium), browser);
  ASSERT_EQ(shown.exitStatus, 0) << shown.standardError;
  // An SVG that is not well-formed XML becomes an HTML page with a <parsererror> element.
  EXPECT_TRUE(shown.standardOutput.starts_with("<svg")) << shown.standardOutput.substr(0, 300);
  EXPECT_EQ(shown.standardOutput.find("parsererror"), std::string::npos);
  // Console messages are logged as lines holding ":CONSOLE".
  EXPECT_EQ(shown.standardError.find(":CONSOLE"), std::string::npos) << shown.standardError;
  for (const SampleDex& dex : sample.DexFiles())
    EXPECT_NE(shown.standardOutput.find(">" + dex.fileName + " \xE2\x86\x92 "), std::string::npos)
        << dex.fileName;
  EXPECT_NE(shown.standardOutput.find("RUNWAY.DBD has no coordinate fields"), std::string::npos);
  EXPECT_NE(shown.standardOutput.find("The run stops here with error 0x2: Unable to open"),
            std::string::npos);
  EXPECT_NE(shown.standardOutput.find(">NAVAID.DEX: not reached<"), std::string::npos);
}

}  // namespace
