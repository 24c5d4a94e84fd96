// The base of the program's dialogs, forms with a dialog border: the caption stands alone in the
// title bar, which has its system menu and a close button and no minimise or maximise button,
// and the first control of the tab order has the focus when the form opens.
#pragma once

#include <QDialog>

class QShowEvent;

namespace app {

// The window flags of a form with a dialog border. CustomizeWindowHint keeps them as they are
// given: the platform adds nothing of its own.
inline constexpr Qt::WindowFlags DialogBorderFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

class TDialogForm : public QDialog {
  Q_OBJECT
public:
  TDialogForm(const QString& caption, QWidget* parent);

  // The first control of the tab order that can take the focus now (shown, enabled, reached by
  // Tab), or none.
  QWidget* FirstControl() const;

protected:
  // Each time the form opens, the first control of its tab order gets the focus, so that what
  // the user types at once goes there.
  void showEvent(QShowEvent* event) override;
};

}  // namespace app
