// What the process was started with: its own path and its arguments, with switch tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// 1-based position of the first ":", "=" or "?" in the text; 0 when there is none.
std::int32_t SwitchSeparatorPos(std::string_view text);

class TCommandLine {
public:
  // Fills every field from the running process (its argv and its executable); empty arguments
  // are dropped.
  TCommandLine();
  // Fills every field from a given program path and argument list.
  TCommandLine(std::string exeName, std::vector<std::string> params);

  const std::string& CmdLine() const { return cmdLine_; }
  const std::string& ExeName() const { return exeName_; }
  const std::string& ExeDir() const { return exeDir_; }
  const std::string& ExePath() const { return exePath_; }
  const std::string& ExeFileName() const { return exeFileName_; }
  std::int32_t ParamCount() const { return static_cast<std::int32_t>(params_.size()); }
  const std::vector<std::string>& Params() const { return params_; }

  // Params[index] for 0 <= index < ParamCount, else an empty string.
  std::string GetParam(std::int32_t index) const;

  // The switch-name part of one argument: "-help:x" gives "-help".
  static std::string ExtractSwitchName(const std::string& argument);
  static bool IsSwitch(const std::string& argument, const std::string& name, bool ignoreCase);
  // 0-based index of the first argument that is the named switch; -1 when none is.
  std::int32_t IndexOfSwitch(const std::string& name, bool ignoreCase) const;
  bool HasSwitch(const std::string& name, bool ignoreCase) const;
  // True at the first name of the list that is among the switches.
  bool HasAnySwitch(std::initializer_list<std::string_view> names, bool ignoreCase) const;

private:
  void Fill(std::string exeName, std::vector<std::string> params);

  std::string cmdLine_;
  std::string exeName_;
  std::string exeDir_;
  std::string exePath_;
  std::string exeFileName_;
  std::vector<std::string> params_;
};

// The program's one command-line object, made on first use and never replaced.
TCommandLine& CommandLine();

}  // namespace common
