#pragma once

// The OK and Cancel row of the editor's small dialogs.

#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;

namespace trovela {

/// OK and Cancel at the right of a row, named prefix + "Ok" and prefix + "Cancel": OK is
/// the default button and calls ok, Cancel rejects dialog. Cancel reads in languageCode.
QHBoxLayout* okCancelRow(QDialog& dialog, const QString& prefix, char languageCode,
                         std::function<void()> ok);

} // namespace trovela
