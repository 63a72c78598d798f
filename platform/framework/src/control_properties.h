#pragma once

// Properties the builder leaves on its widgets.

#include <QString>

class QLabel;

namespace framework {

inline constexpr const char* kControlIdProperty = "orvControlId";
// A label's text as given, "&" included; the label shows it without the
// prefix marks when it has no buddy to move the focus to.
inline constexpr const char* kRawTextProperty = "orvRawText";

void SetLabelText(QLabel* label, const QString& text);

}  // namespace framework
