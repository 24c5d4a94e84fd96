// The Properties dialog: the current document's file, media, family, version, sizes,
// compression, scene, frames, frame rate and background colour as a two-column list. A
// double-click on the location row shows the file in the desktop's file manager.
#pragma once

#include "app/ColorUtils.h"
#include "app/DialogForm.h"
#include "common/SWFMedia.h"

#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace app {

// "SWF", "Projector", or an empty text for any other media.
std::string GetMediaName(common::TMediaKind media);

// The rows the dialog shows for a document and the player's background colour (red in the low
// byte), in order: name, value.
std::vector<std::pair<std::string, std::string>> PropertyRows(const common::TSWFData& data,
                                                             TColor color);

class TPropertiesDialog final : public TDialogForm {
  Q_OBJECT
public:
  // Fills the list from a copy of the document; nothing refers to `document` afterwards. The dialog
  // centres over `parent`.
  TPropertiesDialog(const common::TSWFData& document, TColor color, QWidget* parent = nullptr);
  TPropertiesDialog(const TPropertiesDialog&) = delete;
  TPropertiesDialog& operator=(const TPropertiesDialog&) = delete;

  // Appends a row.
  void AddProperty(const QString& name, const QString& value);

  QTreeWidget* lvProperties;
  QPushButton* btnOk;

public slots:
  // Shows the file of the location row (or its folder when the file is gone) when that row is
  // the selected one.
  void lvPropertiesDblClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Sizes the columns and the list for the rows it holds.
  void FitListToRows();
};

}  // namespace app
