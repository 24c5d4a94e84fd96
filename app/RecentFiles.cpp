/*
 * Keeps the recent-file entries in a vector with the newest at index 0. Add moves or inserts an
 * entry at the top, then Cut trims the bottom and RebuildCaptions renumbers, in that order so
 * captions count only the entries kept.
 */
#include "app/RecentFiles.h"

#include "platform/Files.h"

#include <algorithm>

namespace app {

void TMRUList::SetMaxItems(int maxItems) {
  // A negative maximum counts as 0 and empties the list; captions need no rebuild because trimming
  // the bottom leaves the positions of the rest unchanged.
  maxItems_ = std::max(maxItems, 0);
  Cut();
}

void TMRUList::Add(const std::string& fileName) {
  auto found = std::find_if(items_.begin(), items_.end(),
                            [&](const TMRUItem& item) { return item.FileName == fileName; });
  TMRUItem item;
  if (found != items_.end()) {
    // Moving the found entry keeps its Enabled flag as it goes to the top.
    item = std::move(*found);
    items_.erase(found);
  }
  item.FileName = fileName;
  items_.insert(items_.begin(), std::move(item));
  Cut();
  RebuildCaptions();
}

void TMRUList::Cut() {
  if (Count() > maxItems_) items_.resize(static_cast<std::size_t>(maxItems_));
}

void TMRUList::RebuildCaptions() {
  int position = 1;
  for (TMRUItem& item : items_) {
    item.Caption = "&" + std::to_string(position++) + " " + platform::ExtractFileName(item.FileName);
  }
}

// "&3 a&b.swf" gives "3 a&&b.swf"; "3 a&&b.swf" does not begin with "&" and is returned as it is.
std::string TidyRecentCaption(const std::string& caption) {
  if (caption.empty() || caption.front() != '&') return caption;
  std::string tidy;
  tidy.reserve(caption.size() + 4);
  for (std::size_t i = 1; i < caption.size(); ++i) {
    tidy += caption[i];
    if (caption[i] == '&') tidy += '&';
  }
  return tidy;
}

}  // namespace app
