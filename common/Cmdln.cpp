/*
 * Records how the process was started and answers switch queries about it. Both constructors end
 * in Fill, which stores the program path and arguments and derives the folder, the file name and a
 * re-quoted command line from them. Switch tests look at one argument at a time: ExtractSwitchName
 * cuts it at its first ":", "=" or "?", IsSwitch requires a leading "-" or "/", and IndexOfSwitch
 * scans the arguments in order.
 */
#include "Cmdln.h"

#include "platform/AsciiCase.h"
#include "platform/Files.h"
#include "platform/ProcessInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace common {

namespace {

bool IsSeparator(char c) { return c == ':' || c == '=' || c == '?'; }

// The platform's executable path is used when it is not empty. Otherwise the first argument is
// expanded to a full path, and with no arguments the path is empty.
std::string RunningProgramPath(const std::vector<std::string>& args) {
  std::string path = platform::ExecutablePath();
  if (!path.empty()) return path;
  return args.empty() ? std::string() : platform::ExpandFileName(args.front());
}

// An argument as it would be typed: quoted when it holds a blank or is empty.
std::string QuoteArgument(const std::string& argument) {
  // Quoting example: "a b" becomes "\"a b\"", and an empty argument becomes a bare pair of quotes.
  if (!argument.empty() && argument.find_first_of(" \t") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

}  // namespace

std::int32_t SwitchSeparatorPos(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (IsSeparator(text[i])) return static_cast<std::int32_t>(i + 1);
  return 0;
}

TCommandLine::TCommandLine() {
  std::vector<std::string> args = platform::ProcessArguments();
  std::string exe = RunningProgramPath(args);
  // The first argument names the program itself, which exe already holds, so ParamCount counts
  // only real arguments.
  if (!args.empty()) args.erase(args.begin());
  // An empty pair of double quotes on the command line is no argument.
  std::erase(args, std::string());
  Fill(std::move(exe), std::move(args));
}

TCommandLine::TCommandLine(std::string exeName, std::vector<std::string> params) {
  Fill(std::move(exeName), std::move(params));
}

void TCommandLine::Fill(std::string exeName, std::vector<std::string> params) {
  exeName_ = std::move(exeName);
  params_ = std::move(params);
  exeDir_ = platform::ExtractFileDir(exeName_);
  // exePath_ is the folder with a trailing separator, ready to have a file name appended.
  exePath_ = platform::IncludeTrailingPathDelimiter(exeDir_);
  exeFileName_ = platform::ExtractFileName(exeName_);
  cmdLine_ = QuoteArgument(exeName_);
  for (const auto& param : params_) cmdLine_ += " " + QuoteArgument(param);
}

std::string TCommandLine::GetParam(std::int32_t index) const {
  if (index < 0 || index >= ParamCount()) return {};
  return params_[static_cast<std::size_t>(index)];
}

std::string TCommandLine::ExtractSwitchName(const std::string& argument) {
  if (argument.size() < 2) return argument;
  // A switch made of a prefix and a separator, such as "/?", keeps both characters, so IsSwitch
  // compares "?" against the name.
  if ((argument[0] == '-' || argument[0] == '/') && IsSeparator(argument[1])) return argument.substr(0, 2);
  // An argument that opens with a separator, such as "=x", has no name, and IsSwitch rejects the
  // empty result.
  if (IsSeparator(argument[0])) return {};
  const std::int32_t pos = SwitchSeparatorPos(argument);
  // For "-help:x" the separator is at position 6, so the first five characters, "-help", are kept.
  return pos == 0 ? argument : argument.substr(0, static_cast<std::size_t>(pos - 1));
}

bool TCommandLine::IsSwitch(const std::string& argument, const std::string& name, bool ignoreCase) {
  const std::string switchName = ExtractSwitchName(argument);
  if (switchName.empty() || name.empty()) return false;
  if (switchName[0] != '-' && switchName[0] != '/') return false;
  const std::string bare = switchName.substr(1);
  return ignoreCase ? platform::SameTextIgnoringAsciiCase(bare, name) : bare == name;
}

std::int32_t TCommandLine::IndexOfSwitch(const std::string& name, bool ignoreCase) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (IsSwitch(params_[i], name, ignoreCase)) return static_cast<std::int32_t>(i);
  return -1;
}

bool TCommandLine::HasSwitch(const std::string& name, bool ignoreCase) const {
  return IndexOfSwitch(name, ignoreCase) != -1;
}

bool TCommandLine::HasAnySwitch(std::initializer_list<std::string_view> names, bool ignoreCase) const {
  for (const auto name : names)
    if (HasSwitch(std::string(name), ignoreCase)) return true;
  return false;
}

TCommandLine& CommandLine() {
  // A function-local static is built once, on the first call, and lives until the program exits.
  static const std::unique_ptr<TCommandLine> instance = std::make_unique<TCommandLine>();
  return *instance;
}

}  // namespace common
