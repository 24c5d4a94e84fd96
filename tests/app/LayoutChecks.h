// Checks of a dialog's layout as the user sees it: nothing cut by its parent or squeezed below
// the size it asks for, and texts that fit their fields.
#pragma once

#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace layoutcheck {

// What a widget is called in a failure message.
inline QString NameOf(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                        : widget->objectName();
}

// The visible widgets of `top` that stick out of their parent, or that their parent's layout gave
// less room than they need.
inline QStringList ClippedWidgets(const QWidget* top) {
  QStringList clipped;
  for (const QWidget* widget : top->findChildren<QWidget*>()) {
    const QWidget* parent = widget->parentWidget();
    if (!widget->isVisible() || widget->isWindow() || parent == nullptr) continue;
    if (!parent->rect().contains(widget->geometry())) {
      clipped << NameOf(widget) + " sticks out of " + NameOf(parent);
      continue;
    }
    // A widget whose size policy ignores its size hint asks for no room.
    const QLayout* layout = parent->layout();
    const QSize needed = widget->minimumSizeHint();
    const QSizePolicy policy = widget->sizePolicy();
    const bool narrow = policy.horizontalPolicy() != QSizePolicy::Ignored && widget->width() < needed.width();
    const bool low = policy.verticalPolicy() != QSizePolicy::Ignored && widget->height() < needed.height();
    if (layout != nullptr && layout->indexOf(const_cast<QWidget*>(widget)) >= 0 && (narrow || low)) {
      clipped << NameOf(widget) + " is squeezed";
    }
  }
  return clipped;
}

// The width a line edit has for its text: its contents less the text margins and the two pixels
// it keeps on each side.
inline int TextRoom(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

}  // namespace layoutcheck
