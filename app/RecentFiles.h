// The recent-file list behind the Open button's drop-down: newest first, cut to a maximum.
#pragma once

#include <string>
#include <vector>

namespace app {

// One entry of the recent-file list: the file it opens, the caption the list built for it and
// whether it can be chosen.
struct TMRUItem {
  std::string FileName;
  std::string Caption;
  bool Enabled = true;
};

// Entries in order, the newest at the top. Adding a path that is already listed moves its entry to
// the top (paths compare exactly: names that differ in letter case are different files here); a
// new path goes to the top; the list is then cut to its maximum. Whenever entries are added or
// moved every caption is rebuilt as "&", the position counted from 1, a blank and the file name
// without its folder.
class TMRUList {
public:
  static constexpr int DefaultMaxItems = 15;

  // Sets the maximum; extra entries are dropped from the bottom.
  void SetMaxItems(int maxItems);

  void Add(const std::string& fileName);
  void Clear() { items_.clear(); }

  int Count() const { return static_cast<int>(items_.size()); }
  TMRUItem& Item(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const TMRUItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  const std::vector<TMRUItem>& Items() const { return items_; }

private:
  void Cut();
  void RebuildCaptions();

  int maxItems_ = DefaultMaxItems;
  std::vector<TMRUItem> items_;
};

// The caption of a recent-file entry as its drop-down shows it: a caption that begins with "&"
// (as the list builds it) loses that character and has every further "&" doubled, so the
// position shows without an accelerator and the file name's ampersands show literally. A caption
// treated before is returned unchanged.
std::string TidyRecentCaption(const std::string& caption);

}  // namespace app
