/*
 * Builds, on first use, one registration per tag code from the rows of every family in
 * TagFamilies(), checking each row against the tag facts. A faulty row is recorded in a list of
 * messages and left out, so its code stays raw. The context functions find a tag's row through its
 * TagID and let the row apply the fields its rules choose for the scope. A raw tag has TagID 240,
 * which no row may take, so it gets no context.
 */
#include "swf/SWFTagRegistry.h"

#include "swf/SWFTagFacts.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace swf {

namespace {

// The tag names and the header writer read the tag facts, not the rows: a row must say what the
// facts say of its code. What is wrong with a row against them; empty when they agree.
std::string FaultAgainstFacts(const TTagClassRow& row) {
  const TTagFacts* facts = FindTagFacts(row.Code);
  // The row agrees only when the facts give the code a class, the same name and the same
  // AlwaysLong.
  if (facts != nullptr && facts->Class && facts->Name == row.Name && facts->AlwaysLong == row.Rules.AlwaysLong) return {};
  const std::string what = "Tag registration: the row \"" + std::string(row.Name) + "\" (" + std::to_string(row.Code) + ")";
  // The message names the first disagreement in order: no class, then the name, then AlwaysLong.
  if (facts == nullptr || !facts->Class) return what + " has no class in the tag facts";
  if (facts->Name != row.Name) return what + " is named \"" + std::string(facts->Name) + "\" in the tag facts";
  return what + " and the tag facts differ in AlwaysLong";
}

struct TRegistry {
  std::array<TTagRegistration, MaxTagCode + 1> byCode{};
  std::vector<const TTagRegistration*> classes;
  std::vector<std::string> faults;

  TRegistry() {
    // Each entry carries its own code, even one that no row fills.
    for (std::size_t code = 0; code < byCode.size(); ++code) byCode[code].Code = static_cast<std::uint16_t>(code);
    for (const TTagFamily family : TagFamilies()) {
      for (const TTagClassRow& row : family()) {
        // A fault of the table itself: kept for TagRegistryFaults, and the row left out.
        if (row.Code == tagErrorTag || row.Code > MaxTagCode || row.Make == nullptr || row.Name.empty()) {
          faults.push_back("Tag registration: a row for code " + std::to_string(row.Code) + " is invalid");
          continue;
        }
        // The first row for a code keeps it; a later one is only reported.
        if (byCode[row.Code].Class != nullptr) {
          faults.push_back("Tag registration: code " + std::to_string(row.Code) + " has two classes (\"" +
                           std::string(byCode[row.Code].Class->Name) + "\" and \"" + std::string(row.Name) + "\")");
          continue;
        }
        if (std::string fault = FaultAgainstFacts(row); !fault.empty()) {
          faults.push_back(std::move(fault));
          continue;
        }
        TTagRegistration& entry = byCode[row.Code];
        entry.Class = &row;
        entry.AlwaysLong = row.Rules.AlwaysLong;
        entry.Resource = row.Rules.Resource;
      }
    }
    // The codes the facts give a class and no row does, in one message: together they name the
    // family that is missing.
    std::string missing;
    // This runs after every family, so a code is missing only if no family gives a sound row for
    // it.
    for (const TTagFacts& facts : TagFactsTable())
      if (facts.Class && byCode[facts.Code].Class == nullptr)
        missing += (missing.empty() ? "" : ", ") + std::to_string(facts.Code) + " \"" + std::string(facts.Name) + "\"";
    if (!missing.empty())
      faults.push_back("Tag registration: the tag facts give a class to " + missing +
                       " and no row of the tag families does (is a family missing from TagFamilies()?)");
    // Walking byCode by index puts the classes list in code order.
    for (const TTagRegistration& entry : byCode)
      if (entry.Class != nullptr) classes.push_back(&entry);
  }
};

const TRegistry& Registry() {
  // A function-local static, built once on the first call from any of the public functions.
  static const TRegistry registry;
  return registry;
}

const TTagClassRow* RowOf(const TSWFObject& tag) { return TagRegistration(tag.TagID).Class; }

}  // namespace

const TTagRegistration& TagRegistration(std::uint16_t code) {
  static const TTagRegistration none{};
  const TRegistry& registry = Registry();
  // Codes beyond the table get the shared empty entry: code 0, no class, no flags.
  return code < registry.byCode.size() ? registry.byCode[code] : none;
}

std::span<const TTagRegistration* const> TagClassRegistrations() { return Registry().classes; }

std::span<const std::string> TagRegistryFaults() { return Registry().faults; }

void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope) {
  const TTagClassRow* row = RowOf(tag);
  if (row == nullptr) return;
  // The scope picks which of the row's field sets applies; with cfNone, Apply is never called.
  const TContextFields fields = scope == TTagScope::Movie ? row->Rules.Movie : row->Rules.Sprite;
  if (fields != cfNone) row->Apply(tag, fields, context);
}

void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope) {
  const TTagClassRow* row = RowOf(tag);
  if (row == nullptr) return;
  const TContextFields fields = scope == TTagScope::Movie ? row->Rules.XMLMovie : row->Rules.XMLSprite;
  if (fields == cfNone) return;
  // A fresh context carries only the version; ParseActions and the compression keep their
  // defaults, since XML has no action bytes.
  TTagReadContext context;
  context.Version = version;
  row->Apply(tag, fields, context);
}

void NoteTagRead(const TSWFObject& tag, TTagReadContext& context) {
  const TTagClassRow* row = RowOf(tag);
  // Only a row whose rules declare notes is asked to update the shared context.
  if (row != nullptr && row->Rules.Notes != cfNone) row->Note(tag, context);
}

}  // namespace swf
