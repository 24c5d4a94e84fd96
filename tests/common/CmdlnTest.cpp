/*
 * Checks the command-line parser on parameter lists passed in directly, plus the one shared
 * instance built for the running test program. A TCommandLine holds the program path and its
 * parameters, and path parts, the rebuilt command line, parameter access and switch lookups are
 * all read from that state. At the static level, a switch name is cut from its '-' or '/' prefix
 * and any separator and then compared whole, with or without case.
 */
#include "common/Cmdln.h"

#include <gtest/gtest.h>

using common::SwitchSeparatorPos;
using common::TCommandLine;

TEST(CommandLine, ProgramPathParts) {
  // The rebuilt command line quotes the parameter that holds a blank. ExeDir drops the trailing
  // slash that ExePath keeps, except at the root, where both are "/".
  const TCommandLine cl("/opt/quillon/bin/tarnil", {"a b", "-x"});
  EXPECT_EQ(cl.ExeDir(), "/opt/quillon/bin");
  EXPECT_EQ(cl.ExePath(), "/opt/quillon/bin/");
  EXPECT_EQ(cl.ExeFileName(), "tarnil");
  EXPECT_EQ(cl.ParamCount(), 2);
  EXPECT_EQ(cl.CmdLine(), "/opt/quillon/bin/tarnil \"a b\" -x");
  const TCommandLine root("/tarnil", {});
  EXPECT_EQ(root.ExeDir(), "/");
  EXPECT_EQ(root.ExePath(), "/");
}

TEST(CommandLine, GetParamOutsideTheRangeIsEmpty) {
  const TCommandLine none("/p", {});
  EXPECT_EQ(none.ParamCount(), 0);
  EXPECT_EQ(none.GetParam(0), "");
  EXPECT_FALSE(none.HasSwitch("help", true));
  EXPECT_FALSE(none.HasAnySwitch({"about", "a"}, true));
  // Parameters are numbered from 0, so index 1 is the second one; any index outside 0 to count −
  // 1, negative ones included, gives an empty string.
  const TCommandLine two("/p", {"x", "y"});
  EXPECT_EQ(two.GetParam(1), "y");
  EXPECT_EQ(two.GetParam(2), "");
  EXPECT_EQ(two.GetParam(-1), "");
}

TEST(CommandLine, SwitchNamesAndMatches) {
  struct Row {
    const char* argument;
    const char* switchName;
    const char* name;
    bool ignoreCase;
    bool matches;
  };
  // A name ends at ':', '=' or '?', except a separator directly after the prefix, as "-:x" shows.
  // Without a '-' or '/' prefix nothing matches, and "-servicex" fails because the whole name is
  // compared.
  const Row rows[] = {
      {"-help", "-help", "help", false, true},
      {"/HELP", "/HELP", "help", true, true},
      {"/HELP", "/HELP", "help", false, false},
      {"-help:x", "-help", "help", false, true},
      {"/help=1", "/help", "help", false, true},
      {"-h?", "-h", "h", true, true},
      {"-", "-", "", true, false},
      {"/", "/", "x", true, false},
      {"-:x", "-:", ":", false, true},
      {":help", "", "help", true, false},
      {"=x", "", "x", true, false},
      {"/SERVICE", "/SERVICE", "service", true, true},
      {"-servicex", "-servicex", "service", true, false},
      {"-service=on", "-service", "service", true, true},
      {"service", "service", "service", true, false},
      {"", "", "x", true, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(TCommandLine::ExtractSwitchName(r.argument), r.switchName) << r.argument;
    EXPECT_EQ(TCommandLine::IsSwitch(r.argument, r.name, r.ignoreCase), r.matches) << r.argument;
  }
  // Gives the 1-based position of the first separator, or 0 when there is none.
  EXPECT_EQ(SwitchSeparatorPos("ab=c:d"), 3);
  EXPECT_EQ(SwitchSeparatorPos("abc"), 0);
}

TEST(CommandLine, IndexOfSwitchFindsTheFirst) {
  const TCommandLine cl("/p", {"file.swf", "/a", "-A:2"});
  // Case-insensitive, "a" already matches "/a" at index 1; case-sensitive "A" skips it and finds
  // "-A:2".
  EXPECT_EQ(cl.IndexOfSwitch("a", true), 1);
  EXPECT_EQ(cl.IndexOfSwitch("A", false), 2);
  EXPECT_EQ(cl.IndexOfSwitch("b", true), -1);
  EXPECT_TRUE(cl.HasAnySwitch({"help", "a"}, true));
  EXPECT_FALSE(cl.HasAnySwitch({}, true));
}

TEST(CommandLine, SharedObjectIsTheRunningProgram) {
  // Every call returns the same object, built from the test executable's own absolute path.
  TCommandLine& first = common::CommandLine();
  EXPECT_EQ(&first, &common::CommandLine());
  EXPECT_EQ(first.ExeFileName(), "common_tests");
  EXPECT_EQ(first.ExeName().front(), '/');
}
