/*
 * Draws the program's pictures at run time with QPainter. Each public function makes a transparent
 * pixmap of fixed size, paints shapes in the shared palette below and returns it. ToolbarPicture
 * and StatusPicture choose a drawing by index. The helpers in the anonymous namespace draw the
 * parts several toolbar pictures share, and they rely on the pen and antialiasing that Prepare
 * sets first. Coordinates are pixels of the target picture.
 */
#include "app/MainPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// The palette every picture draws from; the lighter and darker shades used below are derived from
// these with QColor::lighter and darker.
const QColor Ink(0x2B, 0x3A, 0x4A);
const QColor Accent(0x1F, 0x7A, 0xC9);
const QColor Warm(0xE0, 0x8A, 0x1E);
const QColor Paper(0xFA, 0xFA, 0xF5);
const QColor Alarm(0xC6, 0x28, 0x28);

// A new QPixmap's contents are undefined, so it is filled with transparent pixels; whatever the
// painters leave untouched stays see-through.
QPixmap Blank(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// Sets the common pen: 1.5 px with round caps and joins, so joined strokes have no sharp corners.
void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Draws the back sheet with its tab first, then the front flap over it in the stronger shade; the
// flap's top edge reaches x 22.5, past the back's right edge, so it looks tilted open.
void DrawFolder(QPainter& p) {
  QPainterPath back;
  back.moveTo(2.5, 6.5);
  back.lineTo(9, 6.5);
  back.lineTo(11, 8.5);
  back.lineTo(20.5, 8.5);
  back.lineTo(20.5, 19.5);
  back.lineTo(2.5, 19.5);
  back.closeSubpath();
  p.setBrush(Warm.lighter(130));
  p.drawPath(back);
  QPainterPath front;
  front.moveTo(2.5, 19.5);
  front.lineTo(5.5, 11.5);
  front.lineTo(22.5, 11.5);
  front.lineTo(20.5, 19.5);
  front.closeSubpath();
  p.setBrush(Warm);
  p.drawPath(front);
}

// Draws the rounded body first, then the paper label at the top and the paper window at the bottom
// over it.
void DrawDisk(QPainter& p) {
  p.setBrush(Accent);
  p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
  p.setBrush(Paper);
  p.drawRect(QRectF(7.5, 3.5, 9, 6));
  p.drawRect(QRectF(6.5, 13.5, 11, 7));
}

// The body is built along +x from the origin; translating to the tip and rotating by -45 degrees
// (counter-clockwise on screen, where y points down) lays it up and to the right. With tip (11,
// 21) the far end (14, 0) lands near (20.9, 11.1). save and restore give the caller back its
// transform and brush.
void DrawPencil(QPainter& p, const QPointF& tip) {
  p.save();
  p.translate(tip);
  p.rotate(-45);
  p.setBrush(Warm);
  QPainterPath body;
  body.moveTo(0, 0);
  body.lineTo(4, -2.5);
  body.lineTo(14, -2.5);
  body.lineTo(14, 2.5);
  body.lineTo(4, 2.5);
  body.closeSubpath();
  p.drawPath(body);
  p.restore();
}

void DrawCircleSign(QPainter& p, const QString& sign, const QColor& fill) {
  p.setBrush(fill);
  p.drawEllipse(QRectF(3, 3, 18, 18));
  QFont font;
  font.setBold(true);
  font.setPixelSize(13);
  p.setFont(font);
  // Switches the pen to Paper for the sign and leaves it so; both callers draw nothing after it.
  p.setPen(Paper);
  p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, sign);
}

void DrawArrowCorners(QPainter& p, bool outward) {
  // Four short arrows at the corners, pointing out (fit to the window) or in.
  const double in = outward ? 8 : 3.5;
  const double out = outward ? 3.5 : 8;
  for (int corner = 0; corner < 4; ++corner) {
    const double sx = (corner & 1) ? -1 : 1;
    const double sy = (corner & 2) ? -1 : 1;
    // at() mirrors a point given for the top-left corner around the centre (12, 12): for corner 1
    // (sx = -1, sy = 1) the point (3.5, 3.5) becomes (20.5, 3.5).
    auto at = [&](double x, double y) { return QPointF(12 + sx * (x - 12), 12 + sy * (y - 12)); };
    p.drawLine(at(in, in), at(out, out));
    // Pointing out, the head's two 4 px strokes start at the corner point 3.5; pointing in, they
    // start at the inner end 8 and run 4 px back toward the corner.
    const double head = outward ? 3.5 : 8;
    const double d = outward ? 4 : -4;
    p.drawLine(at(head, head), at(head + d, head));
    p.drawLine(at(head, head), at(head, head + d));
  }
}

// Ends with no brush set for what the caller draws next.
void DrawSpeaker(QPainter& p) {
  QPainterPath speaker;
  speaker.moveTo(3.5, 9.5);
  speaker.lineTo(7.5, 9.5);
  speaker.lineTo(12.5, 5);
  speaker.lineTo(12.5, 19);
  speaker.lineTo(7.5, 14.5);
  speaker.lineTo(3.5, 14.5);
  speaker.closeSubpath();
  p.setBrush(Ink);
  p.drawPath(speaker);
  p.setBrush(Qt::NoBrush);
}

}  // namespace

// Returns a 24 x 24 picture for a TToolbarPicture index; any other index reaches the default case
// and gives a fully transparent picture.
QPixmap ToolbarPicture(int index) {
  QPixmap pixmap = Blank(24, 24);
  QPainter p(&pixmap);
  Prepare(p);
  switch (index) {
    case tpOpen:
      DrawFolder(p);
      break;
    case tpSave:
      DrawDisk(p);
      break;
    case tpSaveAs:
      DrawDisk(p);
      DrawPencil(p, QPointF(11, 21));
      break;
    case tpProperties:
      DrawCircleSign(p, QStringLiteral("i"), Accent);
      break;
    case tpEditScene:
      p.setBrush(Paper);
      p.drawRect(QRectF(3.5, 5.5, 15, 12));
      DrawPencil(p, QPointF(10, 20));
      break;
    case tpFitContent:
      p.setBrush(Paper);
      p.drawRect(QRectF(8.5, 8.5, 7, 7));
      DrawArrowCorners(p, true);
      break;
    case tpOriginalSize:
      p.setBrush(Paper);
      p.drawRect(QRectF(2.5, 2.5, 19, 19));
      DrawArrowCorners(p, false);
      break;
    case tpSoundOn:
      DrawSpeaker(p);
      // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
      // start -50 with span 100 draws the right-hand part of each rectangle: two waves in front of
      // the speaker.
      p.drawArc(QRectF(10, 7, 7, 10), -50 * 16, 100 * 16);
      p.drawArc(QRectF(9, 4, 12, 16), -50 * 16, 100 * 16);
      break;
    case tpMuted:
      DrawSpeaker(p);
      // The cross gets its own 2 px pen in Alarm; it is the last drawing, so the changed pen needs
      // no restoring.
      p.setPen(QPen(Alarm, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(15, 9), QPointF(21, 15));
      p.drawLine(QPointF(21, 9), QPointF(15, 15));
      break;
    case tpAbout:
      DrawCircleSign(p, QStringLiteral("?"), Ink);
      break;
    default:
      break;
  }
  return pixmap;
}

// Works like ToolbarPicture at 15 x 15, with a thinner 1 px pen; an unknown index gives a
// transparent picture.
QPixmap StatusPicture(int index) {
  QPixmap pixmap = Blank(15, 15);
  QPainter p(&pixmap);
  Prepare(p);
  p.setPen(QPen(Ink, 1));
  switch (index) {
    case spVersion:
      p.setBrush(Accent);
      p.drawRoundedRect(QRectF(1.5, 3.5, 12, 8), 2, 2);
      p.setPen(QPen(Paper, 1.2));
      p.drawLine(QPointF(4, 7.5), QPointF(11, 7.5));
      break;
    case spSceneSize:
      p.setBrush(Paper);
      p.drawRect(QRectF(1.5, 2.5, 12, 10));
      p.drawLine(QPointF(4, 10), QPointF(11, 5));
      break;
    case spFrames:
      p.setBrush(Ink);
      p.drawRect(QRectF(2.5, 1.5, 10, 12));
      p.setBrush(Paper);
      p.drawRect(QRectF(5, 3.5, 5, 3.5));
      p.drawRect(QRectF(5, 8, 5, 3.5));
      break;
    default:
      break;
  }
  return pixmap;
}

QPixmap LogoPicture() {
  // No outline around the square or the quill, since the pen stays off until the shaft; the
  // gradient runs from a lighter to a darker Accent, top to bottom.
  QPixmap pixmap = Blank(96, 96);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 96);
  sky.setColorAt(0, Accent.lighter(130));
  sky.setColorAt(1, Accent.darker(130));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRoundedRect(QRectF(4, 4, 88, 88), 18, 18);
  // A quill across the square.
  QPainterPath feather;
  feather.moveTo(24, 76);
  feather.cubicTo(34, 44, 52, 24, 78, 16);
  feather.cubicTo(72, 40, 56, 60, 30, 72);
  feather.closeSubpath();
  p.setBrush(Paper);
  p.drawPath(feather);
  p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18, 82), QPointF(60, 36));
  return pixmap;
}

QPixmap LogotypePicture() {
  // The name sits left-aligned and vertically centred in the full picture, with a Warm stroke
  // under the right half, from x 120 to 236.
  QPixmap pixmap = Blank(240, 26);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font;
  font.setBold(true);
  font.setPixelSize(22);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  p.setFont(font);
  p.setPen(Ink);
  p.drawText(QRectF(0, 0, 240, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillon"));
  p.setPen(QPen(Warm, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(120, 20), QPointF(236, 20));
  return pixmap;
}

QPixmap PlayerBadgePicture() {
  // The 52 px badge leaves 22 px on each side of the 96 px width, so it is centred; the paper play
  // triangle sits inside it.
  QPixmap pixmap = Blank(96, 38);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Alarm);
  p.drawRoundedRect(QRectF(22, 1, 52, 36), 6, 6);
  QPainterPath play;
  play.moveTo(41, 9);
  play.lineTo(59, 19);
  play.lineTo(41, 29);
  play.closeSubpath();
  p.setBrush(Paper);
  p.drawPath(play);
  return pixmap;
}

}  // namespace app
