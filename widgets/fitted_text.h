#pragma once

// Captions narrowed to fit their controls. The faces the design names are missing on
// most machines and their fallbacks run wider, differently from machine to machine, so
// the fit is measured at run time with the font the control really uses; a caption
// too wide or too tall is drawn in a condensed stretch of that font, never cut.

#include <QFont>
#include <QSize>
#include <QString>

class QLabel;
class QRadioButton;

namespace trovela {

/// Whether text, laid out with flags (alignment, Qt::TextWordWrap) in font, fits room.
bool textFits(const QFont& font, const QString& text, const QSize& room, int flags);

/// font when text fits room in it; else font condensed (QFont::setStretch) to the widest
/// stretch in which it fits, in whole percent. A stretch font already carries is undone
/// first, so that a caption that fits again gets the font back as it was designed.
QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags);

/// Gives label the font in which its caption fits its contents: its own, condensed
/// where the caption needs it. Run after each change of its text or size.
void fitCaption(QLabel& label);
/// The same for an option button's caption, in the room its style leaves beside the
/// round button.
void fitCaption(QRadioButton& option);

} // namespace trovela
