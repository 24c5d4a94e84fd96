#include "app/DialogForm.h"

#include <QShowEvent>

namespace app {

TDialogForm::TDialogForm(const QString& caption, QWidget* parent) : QDialog(parent, DialogBorderFlags) {
  setWindowTitle(caption);
}

QWidget* TDialogForm::FirstControl() const {
  for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this; widget = widget->nextInFocusChain()) {
    // A control with a focus proxy hands the focus on: the proxy stands in the chain itself.
    if (widget->focusProxy() != nullptr) continue;
    if (widget->isVisibleTo(this) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0)
      return widget;
  }
  return nullptr;
}

void TDialogForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A form shown again by the window system (restored after being minimised) keeps its focus.
  if (event->spontaneous()) return;
  if (QWidget* first = FirstControl()) first->setFocus(Qt::TabFocusReason);
}

}  // namespace app
